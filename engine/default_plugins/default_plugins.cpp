/*
 * Sets up logging, the window and the engine's modules in one fixed order. Settings come from the
 * struct's fields, and the window's outcome decides whether the app gets the headless frame loop.
 */
#include "engine/default_plugins/default_plugins.hpp"

#include "engine/app/headless_runner.hpp"
#include "engine/log/log.hpp"
#include "engine/window/window.hpp"
#include "engine/asset/plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/text/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/plugin.hpp"

namespace engine {

void DefaultPlugins::build(App& app) const {
    log::set_level(log.level);
    if (log.custom_layer) {
        if (spdlog::sink_ptr layer = log.custom_layer()) log::add_sink(std::move(layer));
    }
    app.add_plugin(window::WindowPlugin{window});
    // A missing resource and a null handle both count as having no window.
    if (const auto* primary = app.world().resource<window::PrimaryWindow>(); !primary || !primary->handle)
        app.set_runner(headless_runner(headless_run_time));
    app.insert_resource(render::DefaultImageSampler{image_sampling});
    // Drawing needs transforms and loaded assets; text and the interface
    // push their glyphs and rectangles into the renderer's extraction.
    app.add_plugin(TransformPlugin{});
    // init_asset registers a collection only if the AssetServer already exists, so a plugin that
    // adds its own asset type has to come after this one.
    app.add_plugin(asset::AssetPlugin{});
    app.add_plugin(render::RenderPlugin{});
    app.add_plugin(text::TextPlugin{});
    app.add_plugin(ui::UiPlugin{});
    app.add_plugin(ui::UiRenderPlugin{});
}

}  // namespace engine
