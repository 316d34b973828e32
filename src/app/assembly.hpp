#pragma once
// The client application, assembled in its fixed order. The program entry
// runs what this builds; tests build it without running it.
#include "engine/app/app.hpp"
#include "engine/default_plugins/default_plugins.hpp"

#include <spdlog/common.h>

#include <functional>
#include <vector>

namespace app {

inline constexpr const char* kWindowTitle = "Velmoran";

using LogLayerFactory = std::function<spdlog::sink_ptr()>;

// The engine's default modules with the client's three settings: nearest
// image sampling, info logging with `log_layer` as the extra output, and the
// primary window.
engine::DefaultPlugins client_default_plugins(LogLayerFactory log_layer);

// Adds everything to `app` in order: frame-time diagnostics, the default
// modules, the cameras, the modules' plugins and GameState with state-scoped
// entities. `log_layer` makes the extra log
// output (the log file in the program). `window_mode` other than Windowed is
// for measurements: Headless runs every frame's work but the GL drawing.
void assemble(engine::App& app, LogLayerFactory log_layer,
              engine::window::WindowMode window_mode = engine::window::WindowMode::Windowed);

// Pairs of systems in one stage that write the same data with no order
// between them, as App::schedule_conflicts() reports them, whose order does
// not matter; each says why. The assembly test holds the report to this list.
struct AcceptedConflict {
    const char* line;
    const char* why;
};
const std::vector<AcceptedConflict>& accepted_conflicts();

}  // namespace app
