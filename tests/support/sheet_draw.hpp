#pragma once
// Drawing from the sample pack's sprite sheets offscreen and reading the
// pixels back: an offscreen window of kWidth × kHeight pixels whose camera
// shows as many world units (one unit is one pixel, y up, world (0, 0) at the
// corner of pixel (kWidth / 2, kHeight / 2)), with the sample asset folder
// as the asset root. Tests are skipped where no offscreen renderer exists.
#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/window/window.hpp"
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/sprite/appearances.hpp"
#include "tests/engine/support/offscreen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace test_support {

class SheetDrawTest : public testing::Test {
protected:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 128;
    using Rgba = engine::test::Rgba;

    static std::filesystem::path asset_root() { return std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets"; }

    void SetUp() override {
        engine::test::add_offscreen_window(app, kWidth, kHeight);
        app.add_plugin(engine::asset::AssetPlugin{asset_root()});
        app.add_plugin(engine::TransformPlugin{});
        app.add_plugin(engine::render::RenderPlugin{});
        app.update();
        if (!engine::test::has_renderer(app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
        engine::render::Camera2d camera;
        camera.clear_color = engine::render::Color::linear(0, 0, 0, 1);
        engine::render::OrthographicProjection projection;
        projection.width = kWidth;
        projection.height = kHeight;
        world().spawn(camera, projection);
    }

    engine::World& world() { return app.world(); }
    engine::asset::AssetServer& server() { return world().resource_mut<engine::asset::AssetServer>()->edit(); }
    template <class T>
    engine::asset::Assets<T>& assets() {
        return world().resource_mut<engine::asset::Assets<T>>()->edit();
    }

    // Runs frames until every load has finished (or ten seconds pass), then
    // one more, in which the loaded assets reach the GPU.
    void finish_loads() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            app.update();
            if (server().pending() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (std::chrono::steady_clock::now() < deadline);
        app.update();
    }

    // The sample pack's sprite and sheet catalogues as the Appearances
    // resource, loading sheets through this app's asset server.
    core::sprite::Appearances& insert_sample_appearances() {
        app.insert_resource(core::sprite::Appearances(core::sprite::parse_sheets(read_asset("configs/sheets.json")),
                                                      core::sprite::parse_sprites(read_asset("configs/sprite.json")),
                                                      &server()));
        return world().resource_mut<core::sprite::Appearances>()->edit();
    }

    engine::render::CapturedImage shot() {
        auto r = engine::render::capture(world(), engine::render::CameraTarget::window());
        EXPECT_TRUE(r) << r.error;
        return r.image;
    }
    static Rgba pixel(const engine::render::CapturedImage& image, int x, int y) {
        return engine::test::pixel_at(image, x, y);
    }

    // A sheet of the sample pack decoded on the CPU, to compare with.
    static engine::render::Image read_sheet(const std::string& sheet_name) {
        const std::string path = "sheets/" + sheet_name;
        const std::string bytes = read_asset(path);
        return engine::asset::AssetLoader<engine::render::Image>::load({bytes.begin(), bytes.end()}, path, {});
    }
    static Rgba texel(const engine::render::Image& image, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * image.width() + x) * 4;
        const auto p = image.pixels();
        return {p[i], p[i + 1], p[i + 2], p[i + 3]};
    }

    // The window pixel under pixel (i, j) of a cell drawn by a mesh of
    // `size` pixels centred on world (x, y).
    static std::pair<int, int> screen_of(float x, float y, std::array<float, 2> size, int i, int j) {
        return {kWidth / 2 + static_cast<int>(x - size[0] / 2) + i, kHeight / 2 - static_cast<int>(y + size[1] / 2) + j};
    }

    engine::App app;

private:
    // A file of the sample asset folder, empty (and the test failed) when it
    // is missing.
    static std::string read_asset(const std::string& path) {
        auto bytes = core::assets::read_whole_file(asset_root() / path);
        if (!bytes) ADD_FAILURE() << path << " is missing; run scripts/prepare-assets.sh";
        return bytes.value_or("");
    }
};

}  // namespace test_support
