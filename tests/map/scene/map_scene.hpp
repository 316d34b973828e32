#pragma once
// An offscreen view of the map from the sample pack, as a player sees it:
// two floors described by the server (a walled house with a table under a
// roof, items, a pond and a path), drawn by the map and item modules in
// depth order, with a camera centred on the player's tile. Pictures are
// written to $VELMORAN_SHOT_DIR (or a temporary folder) for a look.
#include "src/core/animation/tick.hpp"
#include "src/core/assets/catalogue_json.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/items/plugin.hpp"
#include "src/map/plugin.hpp"
#include "src/map/draw_order.hpp"
#include "src/map/viewport.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"
#include "tests/engine/support/offscreen.hpp"
#include "tests/support/map_world.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/transform/plugin.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

namespace map_scene {

namespace fs = std::filesystem;
using map::position::Position;
using Rgba = engine::test::Rgba;

const fs::path kAssets = fs::path(VELMORAN_SOURCE_DIR) / "assets";

// Sample pack item ids.
enum : std::uint16_t {
    Grass = 100, Water = 101, Stone = 102, Sand = 103, Roof = 104, BorderNorth = 110, Wall = 120, Pillar = 121,
    Table = 130, Gold = 200, Flask = 210, Pool = 211, Backpack = 220, Rune = 230
};

using Stack = std::vector<std::pair<std::uint16_t, std::uint8_t>>;

// Floors 7 and 6 of a small world: what lies on each tile, bottom first.
inline std::map<Position, Stack, bool (*)(const Position&, const Position&)> scene() {
    std::map<Position, Stack, bool (*)(const Position&, const Position&)> tiles(
        [](const Position& a, const Position& b) { return std::tie(a.z, a.y, a.x) < std::tie(b.z, b.y, b.x); });
    for (std::uint16_t y = 86; y <= 116; ++y)
        for (std::uint16_t x = 84; x <= 120; ++x) tiles[{x, y, 7}] = {{Grass, 0}};
    for (std::uint16_t x = 84; x <= 120; ++x) tiles[{x, 102, 7}] = {{Sand, 0}, {BorderNorth, 0}};
    // The house: stone floor, walls to the north and west, a pillar at the
    // corner, the table (2 × 2 tiles) with two coins on it.
    for (std::uint16_t y = 97; y <= 100; ++y)
        for (std::uint16_t x = 96; x <= 101; ++x) tiles[{x, y, 7}] = {{Stone, 0}};
    for (std::uint16_t x = 96; x <= 101; ++x) tiles[{x, 97, 7}] = {{Stone, 0}, {Wall, 0}};
    for (std::uint16_t y = 98; y <= 100; ++y) tiles[{96, y, 7}] = {{Stone, 0}, {Wall, 0}};
    tiles[{102, 97, 7}] = {{Grass, 0}, {Pillar, 0}};
    tiles[{100, 99, 7}] = {{Stone, 0}, {Table, 0}, {Gold, 2}};
    // Coins by count and flasks by fluid along the south.
    const std::uint8_t counts[] = {1, 3, 7, 30, 100};
    const std::uint8_t fluids[] = {1, 2, 3, 6, 7};
    for (std::uint16_t i = 0; i < 5; ++i) {
        tiles[{static_cast<std::uint16_t>(98 + i), 104, 7}] = {{Grass, 0}, {Gold, counts[i]}};
        tiles[{static_cast<std::uint16_t>(98 + i), 105, 7}] = {{Grass, 0}, {Flask, fluids[i]}};
    }
    tiles[{105, 98, 7}] = {{Grass, 0}, {Pool, 2}};
    tiles[{106, 98, 7}] = {{Grass, 0}, {Pool, 1}};
    tiles[{107, 100, 7}] = {{Grass, 0}, {Backpack, 0}};
    tiles[{108, 100, 7}] = {{Grass, 0}, {Rune, 0}};
    for (std::uint16_t y = 104; y <= 106; ++y)
        for (std::uint16_t x = 105; x <= 108; ++x) tiles[{x, y, 7}] = {{Water, 0}};
    // The roof on the floor above: floor 6 is drawn one tile up and left, so
    // (x, y, 6) covers (x − 1, y − 1, 7).
    for (std::uint16_t y = 98; y <= 101; ++y)
        for (std::uint16_t x = 97; x <= 102; ++x) tiles[{x, y, 6}] = {{Roof, 0}};
    return tiles;
}

class MapScene : public testing::Test {
protected:
    static constexpr int kWidth = 960, kHeight = 704;  // two pixels per world unit

    void SetUp() override {
        engine::test::add_offscreen_window(app, kWidth, kHeight);
        app.add_plugin(engine::asset::AssetPlugin{kAssets});
        app.add_plugin(engine::TransformPlugin{});
        app.add_plugin(engine::render::RenderPlugin{});
        app.add_plugin(map::MapPlugin{});
        app.add_plugin(items::ItemsPlugin{});
        add_plugins();
        app.add_systems(engine::Update, &core::animation::tick_sprite_animators)
            .in_set<core::animation::AnimationSet>()
            .run_if(engine::in_state(core::GameState::InGame));
        app.init_state(core::GameState::InGame);
        auto read = [](const char* path) { return core::assets::read_whole_file(kAssets / path).value_or(""); };
        app.insert_resource(core::sprite::Appearances(core::sprite::parse_sheets(read("configs/sheets.json")),
                                                      core::sprite::parse_sprites(read("configs/sprite.json")),
                                                      world().resource_unmarked<engine::asset::AssetServer>()));
        app.insert_resource(core::items::parse_items(read("configs/items.json")));
        ASSERT_TRUE(world().resource<core::items::ItemConfigs>()->get(Roof)) << "run scripts/prepare-assets.sh";
        app.update();
        if (!engine::test::has_renderer(app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");

        engine::render::Camera2d camera;
        camera.clear_color = engine::render::Color::linear(0, 0, 0, 1);
        engine::render::OrthographicProjection projection;
        projection.width = 480;
        projection.height = 352;
        projection.near = -map::draw_order::kDepthBound;
        projection.far = map::draw_order::kDepthBound;
        camera_entity = world().spawn(camera, projection, engine::Transform{});
    }

    // What a scene adds to the map and items before the first frame.
    virtual void add_plugins() {}

    engine::World& world() { return app.world(); }

    // The server's description of floors 7 and 6 around `center`.
    void describe(Position center) {
        const auto tiles = scene();
        for (std::uint8_t floor : {7, 6}) {
            network::events::DescribeMap d;
            d.center = center;
            d.floor = floor;
            const auto w = map::viewport::floor_window(d.center, floor);
            for (const auto& [p, stack] : tiles) {
                if (p.z != floor || !w.contains(p)) continue;
                auto& wire = (*d.tiles)[(p.y - w.y0) * 18 + (p.x - w.x0)];
                for (std::size_t i = 0; i < stack.size(); ++i)
                    wire.items[i] = network::messages::ItemEntry{network::messages::ItemId{stack[i].first},
                                                                 stack[i].second};
            }
            world().trigger(d);
        }
    }

    // The player stands at `p`; the camera follows, centred on its tile.
    void stand_at(Position p) {
        if (player.is_null()) player = world().spawn(player::components::Player{}, p);
        world().get_mut<Position>(player)->set(p);
        camera_at = {32.0f * p.x + 16 - (224 - 32 * p.z), (224 - 32 * p.z) - 32.0f * p.y - 16};
        world().get_mut<engine::Transform>(camera_entity)->edit().translation = {camera_at.x, camera_at.y, 0};
    }

    // Frames until every sheet has loaded, then one more.
    void settle() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto* server = world().resource_unmarked<engine::asset::AssetServer>();
        do {
            app.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (server->pending() != 0 && std::chrono::steady_clock::now() < deadline);
        app.update();
        app.update();
    }

    engine::render::CapturedImage shot(const char* name) {
        auto r = engine::render::capture(world(), engine::render::CameraTarget::window());
        EXPECT_TRUE(r) << r.error;
        const char* dir = std::getenv("VELMORAN_SHOT_DIR");
        const fs::path folder = dir ? fs::path(dir) : fs::temp_directory_path() / "velmoran-map-shots";
        fs::create_directories(folder);
        EXPECT_TRUE(engine::render::write_png(folder / name, r.image.width, r.image.height, r.image.pixels).ok());
        return r.image;
    }

    // The window pixel showing world point (x, y).
    Rgba at(const engine::render::CapturedImage& image, float x, float y) {
        const int sx = static_cast<int>((x - camera_at.x) * 2 + kWidth / 2.0f);
        const int sy = static_cast<int>((camera_at.y - y) * 2 + kHeight / 2.0f);
        return engine::test::pixel_at(image, sx, sy);
    }
    // The world point of pixel (px, py) of a sprite of floor 7 whose top-left
    // corner sits at world (left, top).
    static engine::Vec2 on_sprite(float left, float top, float px, float py) { return {left + px + 0.5f, top - py - 0.5f}; }

    engine::App app;
    test_support::TempDir data;
    test_support::ScopedEnv appdata{"APPDATA", data.path().string()};
    engine::Entity camera_entity;
    engine::Entity player;
    engine::Vec2 camera_at;
};

inline bool reddish(Rgba c) { return c[0] > c[1] + 40 && c[0] > c[2] + 40; }
inline bool greyish(Rgba c) { return std::abs(c[0] - c[1]) < 24 && std::abs(c[1] - c[2]) < 24 && c[0] > 60; }
inline bool brown(Rgba c) { return c[0] > c[1] + 20 && c[1] > c[2] + 10; }
inline bool greenish(Rgba c) { return c[1] > c[0] + 20 && c[1] > c[2] + 20; }
}  // namespace map_scene
