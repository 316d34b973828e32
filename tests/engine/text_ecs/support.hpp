#pragma once
// Shared set-up of the text-on-entities tests: an app with the asset,
// transform, render and text plugins (and the interface's, for interface
// text), and the regular font of the asset folder (scripts/prepare-assets.sh
// puts it there).
#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/plugin.hpp"
#include "engine/text/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/window/window.hpp"
#include "tests/engine/support/offscreen.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace text_ecs_test {

using namespace engine;
using namespace engine::text;
using render::Camera2d;
using render::CameraTarget;
using render::ExtractedFrame;
using render::OrthographicProjection;
using render::RenderLayers;

inline const std::filesystem::path kAssetRoot = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";
inline constexpr const char* kFontPath = "fonts/Verdana.ttf";

inline void add_plugins(App& app) {
    app.add_plugin(asset::AssetPlugin{kAssetRoot});
    app.add_plugin(TransformPlugin{});
    app.add_plugin(render::RenderPlugin{});
    app.add_plugin(TextPlugin{});
}

// With the interface on top, for text on interface nodes.
inline void add_ui_plugins(App& app) {
    add_plugins(app);
    app.add_plugin(ui::UiPlugin{});
    app.add_plugin(ui::UiRenderPlugin{});
}

// The font added directly as an asset, so that no load is waited for.
inline FontHandle add_font(App& app) {
    auto loaded = Font::from_file(kAssetRoot / kFontPath);
    if (!loaded) ADD_FAILURE() << loaded.error << " (run scripts/prepare-assets.sh)";
    return app.world().resource_mut<asset::Assets<asset::FontAsset>>()->edit().add(asset::FontAsset{loaded.font});
}

inline Entity spawn_camera(World& world, RenderLayers layers = {}, float width = 480, float height = 352) {
    OrthographicProjection p;
    p.width = width;
    p.height = height;
    return world.spawn(Camera2d{}, p, layers, Transform{});
}

// An interface camera showing a `width` × `height` area.
inline Entity spawn_ui_camera(World& world, float width, float height) {
    OrthographicProjection p;
    p.width = width;
    p.height = height;
    return world.spawn(Camera2d{}, p, ui::UiCamera{});
}

// For interface pixel tests: a `width` × `height` offscreen window, the
// interface plugins and an interface camera showing the whole window, after
// the first frame. Returns why such a test cannot run here; empty when it can.
inline std::string start_ui_drawing(App& app, int width, int height) {
    test::add_offscreen_window(app, width, height);
    add_ui_plugins(app);
    app.update();
    if (!test::has_renderer(app)) return "no offscreen renderer here";
    if (app.world().resource<window::PrimaryWindow>()->scale_factor != 1.0f)
        return "the pixel census assumes one pixel per logical pixel";
    spawn_ui_camera(app.world(), static_cast<float>(width), static_cast<float>(height));
    return {};
}

}  // namespace text_ecs_test
