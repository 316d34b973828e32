// A frame of what the server shows over the map, headless (the game's and
// the engine's frame work, no text layout or GL submission), with the
// sample pack's effect and missile groups, at 60 frames per second:
// - holding 20 effects, 10 missiles and 30 floating texts (15 hit-point
//   numbers, 15 speech bubbles) alive, each replaced by a new one as it ends;
// - receiving 20 effects, 10 missiles and 30 floating texts anew in every
//   frame (a heavy fight: the live counts grow to a few hundred effects).
#include "src/core/animation/tick.hpp"
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/effects/effects.hpp"
#include "src/core/floating_text/floating_text.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/missiles/missiles.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/core/text/text.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/map/plugin.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace ev = network::events;
namespace msg = network::messages;
using map::position::Position;

const fs::path kAssets = fs::path(VELMORAN_SOURCE_DIR) / "assets";
// The player is spawned on this tile and view_tile() builds the tiles around it, so the triggered
// shows stay on the player's own floor, 7.
constexpr Position kCenter{1000, 2000, 7};

// A file that cannot be read yields empty text here instead of an error, so the benchmarks check
// ready() before they time anything.
std::string read(const char* path) { return core::assets::read_whole_file(kAssets / path).value_or(""); }

// The tile i steps into the 15 × 11 view around the centre.
Position view_tile(std::size_t i) {
    // The column offset runs from -7 to +7 and the row offset from -5 to +5, so 165 steps cover
    // the view and then repeat. For i = 40 the column is 10 and the row is 2, which gives x = 1003
    // and y = 1997.
    return {static_cast<std::uint16_t>(kCenter.x - 7 + i % 15), static_cast<std::uint16_t>(kCenter.y - 5 + (i / 15) % 11),
            kCenter.z};
}

// The headless app both benchmarks run on. The constructor already runs one frame, which keeps
// start-up work out of the timing. A caller then checks ready(), triggers shows numbered by
// `serial`, and calls app.update() once per frame.
struct ShowsWorld {
    ShowsWorld() {
        ::setenv("APPDATA", (fs::temp_directory_path() / "velmoran-bench-shows").c_str(), 1);
        app.add_plugin(engine::asset::AssetPlugin{kAssets});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.add_plugin(engine::TransformPlugin{});
        app.add_plugin(map::MapPlugin{});
        app.init_resource<items::instancing::ChangedTileQueue>();
        app.add_plugin(core::effects::EffectsPlugin{});
        app.add_plugin(core::missiles::MissilesPlugin{});
        app.add_plugin(core::floating_text::FloatingTextPlugin{});
        app.add_plugin(core::text::TextMessagesPlugin{});
        app.add_systems(engine::Update, &core::animation::tick_sprite_animators)
            .in_set<core::animation::AnimationSet>()
            .run_if(engine::in_state(core::GameState::InGame));
        // The animator tick above runs only in InGame, so the app has to start in that state for
        // sprites to advance.
        app.init_state(core::GameState::InGame);
        app.insert_resource(core::items::parse_items(read("configs/items.json")));
        // Fetches the AssetServer from the world, so the asset plugin must have been added before
        // this point.
        app.insert_resource(core::sprite::Appearances(core::sprite::parse_sheets(read("configs/sheets.json")),
                                                      core::sprite::parse_sprites(read("configs/sprite.json")),
                                                      app.world().resource_unmarked<engine::asset::AssetServer>()));
        // Game time moves by 1/60 s per update however long the update really took, so a show's
        // life in frames does not depend on the machine's speed.
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{1.0 / 60.0}});
        app.world().spawn(player::components::Player{}, kCenter);
        app.update();
    }
    // effect() uses the ids 1 to 3, hence the demand for at least three effect groups.
    bool ready() { return app.world().resource<core::sprite::Appearances>()->effects.size() >= 3; }

    // Walks every entity that has a T, so its cost grows with the live count. The holding
    // benchmark calls it inside the timed loop.
    template <class T>
    std::size_t count() {
        std::size_t n = 0;
        for ([[maybe_unused]] auto e : app.world().query<engine::Entity, engine::With<T>>()) ++n;
        return n;
    }

    // The stride of 7 shares no factor with the 165 tiles of the view, so 165 successive values of
    // i hit different tiles before one repeats.
    void effect(std::size_t i) {
        ev::ShowEffect e;
        e.effect_id = msg::EffectId{static_cast<std::uint16_t>(1 + i % 3)};
        e.position = view_tile(i * 7);
        e.delta = {{0, 0}};
        app.world().trigger(e);
    }
    // The target lies 40 steps after the start, wrapping at the end of the view, so the two tiles
    // always differ. For i = 0 the flight goes from (993, 1995) to (1003, 1997).
    void missile(std::size_t i) {
        ev::LaunchMissile l;
        l.from = view_tile(i * 11);
        l.to = view_tile(i * 11 + 40);
        l.missile_id = msg::MissileId{static_cast<std::uint16_t>(1 + i % 2)};
        app.world().trigger(l);
    }
    // The parity of i picks the kind: even makes a hit-point number, odd a speech bubble. For
    // example, 6 shows "16" and 7 is spoken by "Speaker 7". Callers rely on this to choose a kind.
    void text(std::size_t i) {
        ev::ShowFloatingText t;
        t.position = view_tile(i * 5);
        if (i % 2 == 0) {
            t.text = std::to_string(10 + i % 40);
            t.text_type = msg::FloatingTextType::HitPoints;
            t.color = msg::Color{static_cast<std::uint8_t>(i), 30, 30};
        } else {
            t.text = "Have at thee, goblin!";
            t.text_type = msg::FloatingTextType::PlayerMessage;
            t.speaker = "Speaker " + std::to_string(i);
        }
        app.world().trigger(t);
    }

    engine::App app;
    // Shared by effects, missiles and texts and never reset, so successive shows differ in tile,
    // id or wording.
    std::size_t serial = 0;
};

void BM_FrameHolding20Effects10Missiles30Texts(benchmark::State& state) {
    ShowsWorld w;
    if (!w.ready()) return state.SkipWithError("run scripts/prepare-assets.sh");
    for (auto _ : state) {
        // The live count is taken once and then raised locally, so new shows need not be visible
        // to the query yet. With 17 effects alive, three are triggered.
        for (std::size_t n = w.count<core::effects::Effect>(); n < 20; ++n) w.effect(w.serial++);
        for (std::size_t n = w.count<core::missiles::Missile>(); n < 10; ++n) w.missile(w.serial++);
        std::size_t numbers = w.count<core::floating_text::HitPointsText>();
        std::size_t bubbles = w.count<core::floating_text::SpeechBlock>();
        // Doubling the serial keeps it even, which asks text() for a number; the added 1 below
        // makes it odd, for a bubble.
        for (; numbers < 15; ++numbers) w.text(2 * (w.serial++));
        for (; bubbles < 15; ++bubbles) w.text(2 * (w.serial++) + 1);
        w.app.update();
    }
    state.counters["effect_slots"] = static_cast<double>(w.app.world().resource<core::effects::EffectInstances>()->records().size());
}
BENCHMARK(BM_FrameHolding20Effects10Missiles30Texts)->Unit(benchmark::kMicrosecond);

void BM_FrameReceiving20Effects10Missiles30TextsAnew(benchmark::State& state) {
    ShowsWorld w;
    if (!w.ready()) return state.SkipWithError("run scripts/prepare-assets.sh");
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) w.effect(w.serial++);
        for (int i = 0; i < 10; ++i) w.missile(w.serial++);
        // Thirty consecutive serials alternate in parity, which gives 15 numbers and 15 bubbles
        // per frame.
        for (int i = 0; i < 30; ++i) w.text(w.serial++);
        w.app.update();
    }
    // Counted after the last frame, so the figure depends on how many iterations ran until new
    // shows and ending ones balance.
    state.counters["effects_alive"] = static_cast<double>(w.count<core::effects::Effect>());
    state.counters["texts_alive"] = static_cast<double>(w.count<core::floating_text::FloatingText>());
}
BENCHMARK(BM_FrameReceiving20Effects10Missiles30TextsAnew)->Unit(benchmark::kMicrosecond);

}  // namespace
