/*
 * Applies the program's settings at start-up: log level and extra sink first, then the window, a
 * windowless frame loop when needed, and the sampler resource.
 */
#include "engine/app/default_plugins.hpp"

#include "engine/app/headless_runner.hpp"
#include "engine/log/log.hpp"
#include "engine/window/window.hpp"

namespace engine {

void DefaultPlugins::build(App& app) const {
    log::set_level(log.level);
    if (log.custom_layer) {
        if (spdlog::sink_ptr layer = log.custom_layer()) log::add_sink(std::move(layer));
    }
    app.add_plugin(window::WindowPlugin{window});
    // Has to follow add_plugin, since it looks for the window in the world.
    if (const auto* primary = app.world().resource<window::PrimaryWindow>(); !primary || !primary->handle)
        app.set_runner(headless_runner(headless_run_time));
    app.insert_resource(DefaultImageSampler{image_sampling});
    // TODO(render, ui, text): the render, interface and text modules go here.
}

}  // namespace engine
