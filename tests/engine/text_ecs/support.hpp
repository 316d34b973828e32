#pragma once
// Shared set-up of the text-on-entities tests: an app with the asset,
// transform, render and text plugins, and the regular font of the asset
// folder (scripts/prepare-assets.sh puts it there).
#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/plugin.hpp"
#include "engine/text/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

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

// The font added directly as an asset, so that no load is waited for.
inline FontHandle add_font(App& app) {
    auto loaded = Font::from_file(kAssetRoot / kFontPath);
    if (!loaded) ADD_FAILURE() << loaded.error << " (run scripts/prepare-assets.sh)";
    return app.world().resource<asset::Assets<asset::FontAsset>>()->add(asset::FontAsset{loaded.font});
}

inline Entity spawn_camera(World& world, RenderLayers layers = {}, float width = 480, float height = 352) {
    OrthographicProjection p;
    p.width = width;
    p.height = height;
    return world.spawn(Camera2d{}, p, layers, Transform{});
}

}  // namespace text_ecs_test
