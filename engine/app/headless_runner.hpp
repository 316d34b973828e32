#pragma once
// A frame loop without a window: frames at about 60 per second until an
// AppExit arrives, SIGINT or SIGTERM is received, or `run_time` has passed.
// For a program started where no window can be opened.
#include "engine/app/app.hpp"

#include <functional>

namespace engine {

// Stopping on a signal or on the time limit ends with status 0. The previous
// signal handlers are restored when the loop returns.
std::function<int(App&)> headless_runner(Seconds run_time);

}  // namespace engine
