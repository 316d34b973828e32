// The map's two hot paths with the sample pack's items, three items on every
// tile (ground, a wall or a coin pile, a flask):
// - decoding and applying a full map description of 8 floors (8 DescribeMap
//   frames, 8 × 252 tiles) through the map observers (goal: well under 1 ms),
//   into a map that already holds them and into an empty one;
// - a frame of the map and item modules drawing those 6,048 item sprites
//   (goal: at most 1 ms of CPU on one core): a still frame, and a frame in
//   which the player takes a step (every depth recomputed). Headless, so the
//   time is the game's and the engine's frame work without GL submission;
//   with SDL's offscreen driver a last measure adds extraction and drawing.
#include "src/core/animation/tick.hpp"
#include "src/core/assets/catalogue_json.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/items/instancing.hpp"
#include "src/items/plugin.hpp"
#include "src/map/minimap.hpp"
#include "src/map/plugin.hpp"
#include "src/map/storage.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/codec.hpp"
#include "src/shared/player/components.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/window/window.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace network::messages;

const fs::path kAssets = fs::path(VELMORAN_SOURCE_DIR) / "assets";
constexpr Position kCenter{1000, 2000, 7};

// Grass, stone floor or sand; then a wall, a coin pile or a backpack; then a
// flask or a rune, varying by tile.
void tile(WireWriter& w, std::size_t t) {
    const std::uint16_t ground[] = {100, 102, 103};
    const std::uint16_t middle[] = {120, 200, 220};
    const std::uint16_t top[] = {210, 230};
    w.u16(ground[t % 3]);
    w.u8(0);
    w.u16(middle[t % 3]);
    w.u8(static_cast<std::uint8_t>(t % 60));
    w.u16(top[t % 2]);
    w.u8(static_cast<std::uint8_t>(t % 21));
    w.u16(kNoId);
}

// The eight frames of one map description, floors 0 to 7.
std::vector<std::uint8_t> describe_frames() {
    std::vector<std::uint8_t> out;
    for (std::uint8_t floor = 0; floor <= 7; ++floor)
        append_frame(out, [&](WireWriter& w) {
            w.u8(DescribeMap::opcode);
            w.position(kCenter);
            w.u8(floor);
            for (std::size_t t = 0; t < kMapBlockColumns * kMapBlockRows; ++t) tile(w, t);
        });
    return out;
}

std::string read(const char* path) { return core::assets::read_whole_file(kAssets / path).value_or(""); }

// The map module (and with `items` the item module) in game, with the
// sample pack's catalogues and the data folder in a temporary folder.
struct MapWorld {
    explicit MapWorld(bool items, bool window = false) {
        ::setenv("APPDATA", (fs::temp_directory_path() / "velmoran-bench-map").c_str(), 1);
        if (window) {
            engine::window::WindowSettings settings;
            settings.width = 960;
            settings.height = 704;
            settings.mode = engine::window::WindowMode::Offscreen;
            app.add_plugin(engine::window::WindowPlugin{settings});
        }
        app.add_plugin(engine::asset::AssetPlugin{kAssets});
        app.add_plugin(engine::TransformPlugin{});
        // Without a window the images, meshes and materials still exist, undrawn.
        if (window)
            app.add_plugin(engine::render::RenderPlugin{});
        else
            app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.add_plugin(map::MapPlugin{});
        if (items) {
            app.add_plugin(items::ItemsPlugin{});
            // The animation step of the core module, which the record updates follow.
            app.add_systems(engine::Update, &core::animation::tick_sprite_animators)
                .in_set<core::animation::AnimationSet>()
                .run_if(engine::in_state(core::GameState::InGame));
        } else {
            app.init_resource<items::instancing::ChangedTileQueue>();
        }
        app.init_state(core::GameState::InGame);
        app.insert_resource(core::items::parse_items(read("configs/items.json")));
        app.insert_resource(core::sprite::Appearances(core::sprite::parse_sheets(read("configs/sheets.json")),
                                                      core::sprite::parse_sprites(read("configs/sprite.json")),
                                                      app.world().resource_unmarked<engine::asset::AssetServer>()));
        app.update();
    }
    bool ready() { return app.world().resource<core::items::ItemConfigs>()->size() > 0; }

    // Decodes the frames and triggers their events, as the network module does.
    void describe(const std::vector<std::uint8_t>& frames) {
        std::span<const std::uint8_t> rest(frames);
        while (!rest.empty()) {
            DecodeResult r = codec.decode(rest);
            rest = rest.subspan(r.consumed);
            if (auto* m = r.message())
                app.world().trigger(network::events::DescribeMap{{std::move(std::get<DescribeMap>(*m))}});
        }
    }

    engine::App app;
    MessageCodec codec;
};

void BM_DescribeEightFloorsOverKnownTiles(benchmark::State& state) {
    MapWorld w(false);
    if (!w.ready()) return state.SkipWithError("run scripts/prepare-assets.sh");
    const auto frames = describe_frames();
    w.describe(frames);
    auto& queue = *w.app.world().resource_unmarked<items::instancing::ChangedTileQueue>();
    for (auto _ : state) {
        queue.positions.clear();
        w.describe(frames);
    }
    if (w.app.world().resource<map::storage::Map>()->tiles.size() != 8 * 252) state.SkipWithError("tiles missing");
    state.SetItemsProcessed(state.iterations() * 8 * 252);
}
BENCHMARK(BM_DescribeEightFloorsOverKnownTiles)->Unit(benchmark::kMicrosecond);

void BM_DescribeEightFloorsIntoAnEmptyMap(benchmark::State& state) {
    MapWorld w(false);
    if (!w.ready()) return state.SkipWithError("run scripts/prepare-assets.sh");
    const auto frames = describe_frames();
    engine::World& world = w.app.world();
    for (auto _ : state) {
        state.PauseTiming();
        world.insert_resource(map::storage::Map{});
        world.insert_resource(map::minimap::MinimapData{});
        world.insert_resource(items::instancing::ChangedTileQueue{});
        state.ResumeTiming();
        w.describe(frames);
    }
    state.SetItemsProcessed(state.iterations() * 8 * 252);
}
BENCHMARK(BM_DescribeEightFloorsIntoAnEmptyMap)->Unit(benchmark::kMicrosecond);

// The item world with the eight floors drawn and a player at the centre.
struct DrawnWorld : MapWorld {
    explicit DrawnWorld(bool window = false) : MapWorld(true, window) {
        player = app.world().spawn(player::components::Player{}, kCenter);
        describe(describe_frames());
        app.update();
        app.update();
    }
    std::size_t sprites() {
        return app.world().resource<items::instancing::ItemInstances>()->records().size();
    }
    engine::Entity player;
};

void BM_FrameEightFloorsStill(benchmark::State& state) {
    DrawnWorld w;
    if (!w.ready()) return state.SkipWithError("run scripts/prepare-assets.sh");
    for (auto _ : state) w.app.update();
    state.counters["sprites"] = static_cast<double>(w.sprites());
}
BENCHMARK(BM_FrameEightFloorsStill)->Unit(benchmark::kMicrosecond);

void BM_FrameEightFloorsPlayerSteps(benchmark::State& state) {
    DrawnWorld w;
    if (!w.ready()) return state.SkipWithError("run scripts/prepare-assets.sh");
    std::uint16_t x = kCenter.x;
    for (auto _ : state) {
        // Back and forth between two tiles, both in view of the centre.
        x = x == kCenter.x ? kCenter.x + 1 : kCenter.x;
        w.app.world().get_mut<Position>(w.player)->edit().x = x;
        w.app.update();
    }
    state.counters["sprites"] = static_cast<double>(w.sprites());
}
BENCHMARK(BM_FrameEightFloorsPlayerSteps)->Unit(benchmark::kMicrosecond);

// With the offscreen renderer: extraction, sorting and GL submission too
// (and, on a software rasteriser, the drawing itself).
void BM_FrameEightFloorsDrawn(benchmark::State& state) {
    DrawnWorld w(true);
    const auto* device = w.app.world().resource<engine::render::RenderDevice>();
    if (!device || !device->renderer) return state.SkipWithError("no offscreen renderer (SDL_VIDEODRIVER=offscreen)");
    engine::render::OrthographicProjection projection;
    projection.near = -4866048;
    projection.far = 4866048;
    w.app.world().spawn(engine::render::Camera2d{}, projection,
                        engine::Transform::from_xyz(32.0f * kCenter.x + 16, -32.0f * kCenter.y - 16, 0));
    auto* server = w.app.world().resource_unmarked<engine::asset::AssetServer>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server->pending() != 0 && std::chrono::steady_clock::now() < deadline) {
        w.app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto _ : state) w.app.update();
    const auto& extract = *w.app.world().resource<engine::render::ExtractedFrame>();
    state.counters["extracted"] = extract.views.empty() ? 0.0 : static_cast<double>(extract.views.front().meshes.size());
}
BENCHMARK(BM_FrameEightFloorsDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
