#pragma once
// The two identifier counters of the window system.
#include "src/shared/game_ui/window.hpp"

#include <mutex>

namespace game_ui::window {

// Hands out consecutive values from 1, wrapping at the width of T (an 8-bit
// counter yields … 254, 255, 0, 1 …). Each take is one locked read and
// increment, so concurrent callers never get the same value.
template <class T>
class IdCounter {
public:
    T take() {
        std::lock_guard lock(mutex_);
        const T value = next_;
        next_ = static_cast<T>(next_ + 1);
        return value;
    }

private:
    std::mutex mutex_;
    T next_ = 1;
};

// Process-wide and never reset, so every window and dock of a run gets a
// fresh id (until the 8-bit dock counter wraps).
WindowId next_window_id();
DockId next_dock_id();

}  // namespace game_ui::window
