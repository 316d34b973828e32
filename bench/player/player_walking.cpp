// Frames of the player walking among 100 creatures: the player's creature,
// described by the server, steps east and west without pause as a held key
// would make it, each step answered one frame later by the server's
// confirmation with the column of tiles that comes into view; around it the
// 100 creatures of the creature frame benchmark walk too. One frame is the
// player module's systems (move queue, elevation, camera follow, hover
// marker and outline, keyboard) on top of the map and creature frame.
// Headless, so without GL submission.
#include "bench/agent/creature_world.hpp"

#include "src/camera/cameras.hpp"
#include "src/core/spells/cooldowns.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/network/systems/systems.hpp"
#include "src/player/movement.hpp"
#include "src/player/plugin.hpp"

#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"

#include <benchmark/benchmark.h>

namespace {

using bench_world::CreatureWorld;
using map::position::Position;
using network::messages::AgentId;
using network::messages::WalkDirection;
namespace m = network::messages;

// Below the creatures' rows, on the ground.
constexpr Position kPlayerHome{1000, 1006, 7};
constexpr std::uint16_t kPlayerId = 999;

struct PlayerWorld {
    PlayerWorld()
        : world(
              [this](engine::App& app) {
                  app.insert_resource(game_ui::settings::Settings{});
                  app.insert_resource(engine::input::ButtonInput<engine::input::KeyCode>{});
                  app.insert_resource(core::spells::SpellBook{});
                  app.insert_resource(core::spells::SpellCooldowns{});
                  app.add_plugin(player::PlayerPlugin{});
                  app.add_observer([this](engine::Trigger<network::systems::SendMessage> sent) {
                      if (const auto* walk = std::get_if<m::MovePlayer>(&sent->message)) to_answer = walk->direction;
                  });
                  app.world().spawn(camera::GameCamera{}, engine::Transform::from_xyz(0, 0, 1000));
              },
              [](engine::App& app) {
                  network::events::SpawnPlayer s;
                  s.agent_id = AgentId{kPlayerId};
                  s.position = kPlayerHome;
                  s.name = "Aldric";
                  s.health = {100, 100};
                  s.outfit = {m::OutfitId{1}, {1, 2, 3, 4}};
                  s.speed = 220;
                  app.world().trigger(s);
              }) {}

    engine::World& w() { return world.app.world(); }
    Position player_at() {
        const auto& map = *w().resource<map::storage::Map>();
        return *w().get<Position>(map.agent_entities.at(AgentId{kPlayerId}));
    }

    // The held key: the next step once nothing is queued or awaited.
    void hold_key() {
        const auto& queue = *w().resource<player::movement::MovementQueue>();
        if (!queue.steps.empty() || queue.pending_walk) return;
        const bool home = player_at() == kPlayerHome;
        w().trigger(player::movement::MovePlayer{home ? WalkDirection::East : WalkDirection::West});
    }
    // The server confirms the step sent in the last frame.
    void answer() {
        if (!to_answer) return;
        const auto& queue = *w().resource<player::movement::MovementQueue>();
        if (!queue.pending_target) return;
        network::events::PlayerWalk ack;
        ack.position = *queue.pending_target;
        m::TileItems ground;
        ground.items[0] = m::ItemEntry{m::ItemId{1}, 0};
        ack.tiles.push_back(m::FloorTiles{7, std::vector<m::TileItems>(14, ground)});
        w().trigger(ack);
        to_answer.reset();
        ++steps;
    }

    std::optional<WalkDirection> to_answer;
    int steps = 0;
    CreatureWorld world;
};

void BM_PlayerWalkingWithHundredCreatures(benchmark::State& state) {
    PlayerWorld p;
    if (p.world.outfits == 0) return state.SkipWithError("run scripts/prepare-assets.sh");
    int frame = 0;
    for (auto _ : state) {
        p.answer();
        p.hold_key();
        p.world.walk();
        p.world.hurt(frame++);
        p.world.app.update();
    }
    if (frame > 100 && p.steps == 0) state.SkipWithError("the player did not walk");
    state.counters["steps"] = p.steps;
}
BENCHMARK(BM_PlayerWalkingWithHundredCreatures)->Unit(benchmark::kMicrosecond);

}  // namespace
