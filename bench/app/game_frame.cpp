// The whole client in game, assembled as the program does it and drawn with
// the offscreen video driver (on Mesa a real GL context), fed the server's
// messages as the network module dispatches them:
// - a full scene: 8 floors of 18 × 14 tiles with 3 items each, 100 creatures
//   walking without pause, 20 magic effects kept alive, and the whole game
//   interface with a busy chat (a line every other frame, in Local with
//   speech over the speaker, and in a channel). Goal: at most 2 ms of CPU per
//   frame on the main thread, and at most twice the empty world's frame;
// - the empty world: the same client in game with only the player described;
// - resident memory with the full scene (goal: at most 150 MB), a counter of
//   the scene benchmark;
// - a long walk of 20 minutes of game time through two regions, where the
//   second shows none of the first one's item sheets: the GPU bytes of the
//   images held at the end stay at or below what was held while in the first
//   region, because the sheets no longer drawn are evicted.
// Run from anywhere; it changes to the repository folder (the asset pack
// must be prepared) and keeps its data folder in a temporary folder.
#include "bench/support/data_folder.hpp"
#include "src/agent/movement.hpp"
#include "src/app/assembly.hpp"
#include "src/core/effects/effects.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/map/storage.hpp"
#include "src/network/messages/server_message.hpp"
#include "src/network/account_site.hpp"
#include "src/network/systems/systems.hpp"
#include "src/shared/player/components.hpp"

#include "engine/asset/asset_server.hpp"
#include "engine/log/log.hpp"
#include "engine/render/components.hpp"
#include "engine/render/image.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/state/state.hpp"
#include "engine/time/time.hpp"

#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>
#include <tuple>
#include <vector>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace m = network::messages;

constexpr m::Position kCenter{1000, 1000, 7};
constexpr int kCreatures = 100;
constexpr int kEffects = 20;
const m::AgentId kPlayerId{9000};

using bench_support::DataFolder;

double resident_megabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Items by tile: grass, stone or sand; a wall, a coin pile or a backpack; a
// flask or a rune. With `plain`, grass alone (the terrain sheet only).
m::TileItems tile_items(std::size_t t, bool plain) {
    const std::uint16_t ground[] = {100, 102, 103};
    const std::uint16_t middle[] = {120, 200, 220};
    const std::uint16_t top[] = {210, 230};
    m::TileItems items;
    if (plain) {
        items.items[0] = m::ItemEntry{m::ItemId{100}, 0};
        return items;
    }
    items.items[0] = m::ItemEntry{m::ItemId{ground[t % 3]}, 0};
    items.items[1] = m::ItemEntry{m::ItemId{middle[t % 3]}, static_cast<std::uint8_t>(t % 60)};
    items.items[2] = m::ItemEntry{m::ItemId{top[t % 2]}, static_cast<std::uint8_t>(t % 21)};
    return items;
}

// The client, assembled, signed in as far as the game: the player described
// and the state in game, as the connection would leave it.
class GameClient {
public:
    explicit GameClient(engine::window::WindowMode mode) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        fs::current_path(VELMORAN_SOURCE_DIR);
        app::assemble(app, [] { return spdlog::sink_ptr{}; }, mode);
        engine::log::set_level(spdlog::level::warn);
        // No account site: the version check fails at once, without a name
        // look-up.
        app.insert_resource(network::AccountSite{network::http::Site{"https://127.0.0.1:9", {}}});
        headless = mode == engine::window::WindowMode::Headless;
        // Frames 1/60 s apart, whatever the machine's speed.
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{1.0 / 60.0}});
        ok = update_until([&] { return state() == core::GameState::LoginScreen && idle(); });
        if (!ok) return;
        m::DescribePlayer me;
        me.agent_id = kPlayerId;
        me.position = kCenter;
        me.name = "Aldric";
        me.level = 8;
        me.health = {150, 150};
        me.mana = {60, 60};
        me.outfit = {m::OutfitId{1}, {1, 2, 3, 4}};
        me.speed = 200;
        me.capacity = 40000;
        dispatch(me);
        app.update();
        // What player control does on the description, where it has not
        // landed: the player's creature and the game state.
        if (app.world().query<engine::Entity, engine::With<player::components::Player>>().count() == 0)
            app.world().spawn(player::components::Player{kPlayerId}, kCenter);
        if (!app.world().has_resource<player::components::PlayerInventory>())
            app.world().insert_resource(player::components::PlayerInventory{{}, me.capacity});
        if (state() != core::GameState::InGame)
            app.world().resource_mut<engine::PendingState<core::GameState>>()->edit().value = core::GameState::InGame;
        ok = update_until([&] { return state() == core::GameState::InGame; }) && (headless || drawn());
    }

    void dispatch(m::ServerMessage message) {
        engine::CommandQueue queue;
        engine::Commands commands(app.world(), queue);
        network::systems::dispatch_server_message(std::move(message), commands);
        app.world().apply(queue);
    }

    std::optional<core::GameState> state() {
        const auto* s = app.world().resource<engine::State<core::GameState>>();
        return s ? std::optional(s->value) : std::nullopt;
    }
    bool idle() { return app.world().resource<engine::asset::AssetServer>()->pending() == 0; }
    bool drawn() {
        const auto* device = app.world().resource<engine::render::RenderDevice>();
        return device && device->renderer;
    }
    bool update_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            app.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The eight floors around `center`.
    void describe(m::Position center, bool plain) {
        for (std::uint8_t floor = 0; floor <= 7; ++floor) {
            m::DescribeMap d;
            d.center = center;
            d.floor = floor;
            for (std::size_t t = 0; t < d.tiles->size(); ++t) (*d.tiles)[t] = tile_items(t, plain);
            dispatch(std::move(d));
        }
    }

    // GPU bytes of every image the client holds (sheets, interface images,
    // render targets).
    double image_megabytes() {
        double bytes = 0;
        app.world().resource<engine::asset::Assets<engine::render::Image>>()->for_each(
            [&](engine::asset::AssetId, const engine::render::Image& image) {
                bytes += 4.0 * image.width() * image.height();
            });
        return bytes / (1024.0 * 1024.0);
    }

    DataFolder data;
    engine::App app;
    bool headless = false;
    bool ok = false;
};

// The full scene on top of a GameClient.
class FullScene {
public:
    explicit FullScene(GameClient& c) : client(c) {
        client.describe(kCenter, false);
        for (int i = 0; i < kCreatures; ++i) {
            m::SpawnAgent s;
            s.agent_id = m::AgentId{static_cast<std::uint16_t>(i + 1)};
            s.outfit = {m::OutfitId{static_cast<std::uint16_t>(1 + i % 4)}, {1, 2, 3, 4}};
            s.position = home(i);
            s.name = "Goblin " + std::to_string(i);
            s.health = 100;
            s.speed = 220;
            s.kind = m::AgentKind::Creature;
            client.dispatch(std::move(s));
        }
        m::ChannelList list;
        list.channels = {{1, "Trade"}};
        client.dispatch(list);
        // Every sheet loaded before timing.
        client.update_until([&] { return client.idle(); });
        for (int i = 0; i < 120; ++i) frame();
        client.update_until([&] { return client.idle(); });
    }

    static m::Position home(int i) {
        return {static_cast<std::uint16_t>(kCenter.x - 8 + 2 * (i % 10)),
                static_cast<std::uint16_t>(kCenter.y - 5 + i / 10), 7};
    }

    // One frame of traffic, then the frame.
    void frame() {
        auto& world = client.app.world();
        const auto& map = *world.resource<map::storage::Map>();
        for (int i = 0; i < kCreatures; ++i) {
            const m::AgentId id{static_cast<std::uint16_t>(i + 1)};
            const auto found = map.agent_entities.find(id);
            if (found == map.agent_entities.end() || world.get<agent::movement::Moving>(found->second)) continue;
            const auto at = *world.get<m::Position>(found->second);
            m::MoveAgent step;
            step.agent_id = id;
            step.from = at;
            step.direction = at == home(i) ? m::WalkDirection::East : m::WalkDirection::West;
            client.dispatch(step);
        }
        for (std::size_t n = world.query<engine::Entity, engine::With<core::effects::Effect>>().count(); n < kEffects;
             ++n) {
            m::ShowEffect e;
            e.effect_id = m::EffectId{static_cast<std::uint16_t>(1 + serial % 3)};
            e.position = home(static_cast<int>(serial % kCreatures));
            e.delta = {{0, 0}};
            ++serial;
            client.dispatch(std::move(e));
        }
        if (frames % 2 == 0) {
            m::ChatMessage line;
            line.author = "Goblin " + std::to_string(frames % kCreatures);
            line.text = "line " + std::to_string(frames) + " of a busy afternoon at the market";
            if (frames % 4 == 0) {
                line.message_type = m::ChatMessageType::Local;
                line.position = home(static_cast<int>(frames % kCreatures));
            } else {
                line.message_type = m::ChatMessageType::Channel;
                line.channel = 1;
            }
            client.dispatch(std::move(line));
        }
        ++frames;
        client.app.update();
    }

    GameClient& client;
    std::size_t serial = 0;
    std::size_t frames = 0;
};

// Draw items kept between frames must match the world: after the run, one
// frame with the clock stopped is drawn from what the caches kept, then every
// mesh is marked changed and the same frame is drawn again from scratch. The
// mesh lists are compared item by item ("stale_mesh_items" counts the ones
// that differ); with VELMORAN_BENCH_SHOTS=<folder> (drawn mode) both frames
// are saved and the differing pixels counted ("stale_pixels").
void check_kept_draws(benchmark::State& state, GameClient& client) {
    auto& world = client.app.world();
    client.app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.0}});
    client.app.update();
    const auto meshes_of = [&] {
        std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, float, float, float>> out;
        for (const auto& view : world.resource<engine::render::ExtractedFrame>()->views)
            for (const auto& m : view.meshes)
                out.emplace_back(m.tag, m.material.value, m.mesh.value, m.transform.tx, m.transform.ty, m.z);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto kept = meshes_of();
    const char* folder = std::getenv("VELMORAN_BENCH_SHOTS");
    engine::render::CaptureResult kept_shot;
    if (folder && !client.headless) kept_shot = engine::render::capture(world, engine::render::CameraTarget::window());
    std::vector<engine::Entity> all;
    for (const engine::Entity e : world.query<engine::Entity, engine::With<engine::render::Mesh2d>>()) all.push_back(e);
    for (const engine::Entity e : all) world.mark_changed<engine::render::Mesh2d>(e);
    client.app.update();
    const auto fresh = meshes_of();
    std::vector<decltype(kept)::value_type> differ;
    std::set_symmetric_difference(kept.begin(), kept.end(), fresh.begin(), fresh.end(), std::back_inserter(differ));
    state.counters["stale_mesh_items"] = static_cast<double>(differ.size());
    if (!folder || client.headless) return;
    auto fresh_shot = engine::render::capture(world, engine::render::CameraTarget::window());
    if (!kept_shot || !fresh_shot) return;
    std::size_t pixels = 0;
    for (std::size_t i = 0; i + 3 < kept_shot.image.pixels.size() && i + 3 < fresh_shot.image.pixels.size(); i += 4)
        pixels += !std::equal(&kept_shot.image.pixels[i], &kept_shot.image.pixels[i] + 4, &fresh_shot.image.pixels[i]);
    state.counters["stale_pixels"] = static_cast<double>(pixels);
    const fs::path dir(folder);
    for (const auto& [name, shot] :
         {std::pair{"full_scene_kept.png", &kept_shot}, std::pair{"full_scene_fresh.png", &fresh_shot}})
        (void)engine::render::write_png(dir / name, shot->image.width, shot->image.height, shot->image.pixels);
}

using engine::window::WindowMode;
constexpr const char* kNoRenderer = "no offscreen renderer, or the asset pack is missing";

// Every frame's work of the client but the GL drawing (no window).
void BM_GameFrameFullScene(benchmark::State& state, WindowMode mode) {
    GameClient client(mode);
    if (!client.ok) return state.SkipWithError(kNoRenderer);
    FullScene scene(client);
    // Under callgrind, the counts dumped cover the timed frames only (the
    // assembly, loading and warm-up are left out); elsewhere a no-op.
    CALLGRIND_ZERO_STATS;
    for (auto _ : state) scene.frame();
    CALLGRIND_DUMP_STATS;
    const auto& world = client.app.world();
    state.counters["creatures"] = static_cast<double>(world.resource<map::storage::Map>()->agent_entities.size());
    state.counters["effects"] =
        static_cast<double>(client.app.world().query<engine::Entity, engine::With<core::effects::Effect>>().count());
    state.counters["tiles"] = static_cast<double>(world.resource<map::storage::Map>()->tiles.size());
    state.counters["resident_MB"] = resident_megabytes();
    state.counters["images_MB"] = client.image_megabytes();
    check_kept_draws(state, client);
}
BENCHMARK_CAPTURE(BM_GameFrameFullScene, headless, WindowMode::Headless)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
// With the offscreen window: on Mesa's software rasteriser the main thread
// also does the driver's share of the drawing.
BENCHMARK_CAPTURE(BM_GameFrameFullScene, drawn, WindowMode::Offscreen)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_GameFrameEmptyWorld(benchmark::State& state, WindowMode mode) {
    GameClient client(mode);
    if (!client.ok) return state.SkipWithError(kNoRenderer);
    for (int i = 0; i < 120; ++i) client.app.update();
    for (auto _ : state) client.app.update();
    state.counters["resident_MB"] = resident_megabytes();
}
BENCHMARK_CAPTURE(BM_GameFrameEmptyWorld, headless, WindowMode::Headless)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK_CAPTURE(BM_GameFrameEmptyWorld, drawn, WindowMode::Offscreen)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// Twenty minutes of game time at a frame a second: two minutes among the
// full scene's items, then eighteen on plain grass further on. One
// iteration is the whole walk.
void BM_LongWalkImageMemory(benchmark::State& state) {
    GameClient client(WindowMode::Offscreen);
    if (!client.ok) return state.SkipWithError(kNoRenderer);
    client.app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{1.0}});
    double peak = 0, first_region = 0, end = 0;
    for (auto _ : state) {
        m::Position at = kCenter;
        for (int second = 0; second < 20 * 60; ++second) {
            const bool plain = second >= 2 * 60;
            // A tile a second, the map described anew around the player.
            at.x = static_cast<std::uint16_t>(kCenter.x + second % 200);
            at.y = static_cast<std::uint16_t>(kCenter.y + (plain ? 300 : 0));
            std::vector<engine::Entity> players;
            for (const engine::Entity e :
                 client.app.world().query<engine::Entity, engine::With<player::components::Player>>())
                players.push_back(e);
            for (const engine::Entity e : players) client.app.world().get_mut<m::Position>(e)->edit() = at;
            client.describe(at, plain);
            client.app.update();
            const double held = client.image_megabytes();
            peak = std::max(peak, held);
            if (!plain) first_region = std::max(first_region, held);
            end = held;
        }
    }
    state.counters["images_MB_first_region"] = first_region;
    state.counters["images_MB_peak"] = peak;
    state.counters["images_MB_end"] = end;
    state.counters["resident_MB"] = resident_megabytes();
}
BENCHMARK(BM_LongWalkImageMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
