#pragma once
// Shared set-up of the render plugin tests: an app with the asset,
// transform and render plugins. Assets are rooted at tests/engine so that
// the shaders and pictures of the neighbouring tests serve here too.
#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/window/window.hpp"
#include "gpu_probe.hpp"

#include <chrono>
#include <filesystem>
#include <thread>

namespace render_plugin_test {

using namespace engine;
using namespace engine::render;
using asset::Assets;

inline const std::filesystem::path kAssetRoot = std::filesystem::path(VELMORAN_SOURCE_DIR) / "tests/engine";

inline void add_plugins(App& app) {
    app.add_plugin(asset::AssetPlugin{kAssetRoot});
    app.add_plugin(TransformPlugin{});
    app.add_plugin(RenderPlugin{});
}

template <class T>
Assets<T>& assets(App& app) {
    return app.world().resource_mut<Assets<T>>()->edit();
}

// Runs frames until every load has finished (or ten seconds pass).
inline void finish_loads(App& app) {
    auto& server = *app.world().resource<asset::AssetServer>();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        app.update();
        if (server.pending() == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    app.update();  // uploads happen in the frame after the load lands
}

inline Sprite coloured(Color c, float size) {
    Sprite s;
    s.color = c;
    s.custom_size = Vec2{size, size};
    return s;
}

}  // namespace render_plugin_test
