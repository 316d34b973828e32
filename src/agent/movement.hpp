#pragma once
// Creatures walk one tile at a time. A step is announced with the tile it
// starts on and a direction; the creature's Position names the target from
// the first frame of the step, while its sprite slides there over the step
// time (Moving), switching to the target's elevation half way and re-sorted
// in depth as it crosses tile borders. Steps and teleports that arrive while
// a creature is busy wait in its MoveQueue and are taken one per frame once
// it is idle; a teleport never interrupts a step.
//
// A tile (x, y, z) with elevation e is drawn at x = 32·x − off(z) − e,
// y = off(z) − 32·y + e, off(z) = 224 − 32·z; z comes from DrawOrder.
#include "src/shared/agent/components.hpp"
#include "src/shared/agent/update_elevation.hpp"
#include "src/map/draw_order.hpp"
#include "src/map/floors.hpp"
#include "src/map/position.hpp"
#include "src/map/storage.hpp"
#include "src/map/tile_agents.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/math/vec3.hpp"
#include "engine/time/time.hpp"
#include "engine/time/timer.hpp"
#include "engine/transform/transform.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <variant>

namespace agent::movement {

using map::position::Position;
using network::messages::AgentId;
using network::messages::Direction;
using network::messages::WalkDirection;

// A step the server announced, with the tile it starts on.
struct QueuedStep {
    std::uint8_t stack = 0;
    WalkDirection direction = WalkDirection::North;
    Position from;
    friend bool operator==(const QueuedStep&, const QueuedStep&) = default;
};
// A teleport of a creature that has a queue.
struct QueuedTeleport {
    std::uint8_t stack = 0;
    Position to;
    friend bool operator==(const QueuedTeleport&, const QueuedTeleport&) = default;
};
using QueuedMove = std::variant<QueuedStep, QueuedTeleport>;

// What waits until the creature is idle, oldest first. Every creature the
// server shows has one; the player's own creature has none (its steps are
// predicted by the player module).
struct MoveQueue {
    std::deque<QueuedMove> moves;
};

// Starts a step of the creature with id `agent`; with `stack`, its
// StackIndex on the target tile.
struct StartAgentMove {
    std::optional<std::uint8_t> stack;
    AgentId agent;
    WalkDirection direction = WalkDirection::North;
};

// The step in progress. Position already names `to`; `from` is only drawn.
struct Moving {
    engine::Timer timer;
    Position from;
    Position to;
};

// A teleport waiting for the step in progress to end.
struct ShouldTeleport {
    Position to;
    std::uint8_t stack = 0;
};

// The entity of creature `id`, when the Map has one (it may be gone).
std::optional<engine::Entity> find_agent(const map::storage::Map& map, AgentId id);

// The step time in milliseconds of a creature of speed `speed` onto ground
// of speed `ground_speed`, in single precision as the server computes it:
// a = round(ln(speed + 261.29) · 857.36 − 4795.009),
// ms = ceil(floor(ground · 1000 / max(a, 1)) / 50) · 50, held to 0..2³²−1.
std::uint32_t step_time_ms(std::uint16_t speed, std::uint16_t ground_speed);

// The tile one step in `direction` from `p` (coordinates wrap at 0 and
// 65535; the floor stays).
Position step_target(Position p, WalkDirection direction);
// The facing after a step: diagonals face east or west.
Direction step_facing(WalkDirection direction);

// The translation of a creature resting on `p` with elevation `elevation`
// (z 0: depth is DrawOrder's).
engine::Vec3 rest_translation(Position p, std::uint8_t elevation);
// The draw sub-order of a creature at rest, or stepping over its start or
// end tile: 0x80 OR min(slot, 15).
float rest_sub(std::uint32_t stack_slot);

// ---- observers ----------------------------------------------------------

// Turns the creature to the step's facing and, when the target has a ground
// speed, inserts Moving and the target Position; else places it on the
// target at once.
void on_start_agent_move(engine::Trigger<StartAgentMove> start, engine::Res<map::storage::Map> map,
                         engine::Query<engine::Mut<components::Agent>, const Position&, engine::Mut<engine::Transform>,
                                       engine::Mut<map::draw_order::DrawOrder>, const map::tile_agents::StackSlot&>
                             agents,
                         engine::Commands commands);

// Sets the facing when it differs.
void on_agent_change_direction(engine::Trigger<network::events::AgentChangedDirection> turned,
                               engine::Res<map::storage::Map> map,
                               engine::Query<engine::Mut<components::Agent>> agents);

// Re-places every resting creature on the tile with its new elevation.
void on_update_elevation(engine::Trigger<UpdateElevation> changed, engine::Res<map::storage::Map> map,
                         engine::Query<const Position&, engine::Mut<engine::Transform>, engine::With<components::Agent>,
                                       engine::Without<Moving>>
                             resting);

// A creature with a queue queues the teleport; one without (the player's)
// gets ShouldTeleport.
void on_teleport_agent(engine::Trigger<network::events::TeleportAgent> teleport, engine::Res<map::storage::Map> map,
                       engine::Query<engine::Entity, engine::Opt<engine::Mut<MoveQueue>>, engine::With<components::Agent>>
                           agents,
                       engine::Commands commands);

// ---- systems (update, in game, chained after the receiving of messages) --

// The update-stage set of the three chained movement systems.
struct AgentMovementSet {
    static constexpr std::string_view name = "AgentMovementSet";
};

// Advances every step: slides the sprite, keeps its DrawOrder on the tile it
// is drawn over, and at the end rests it on the target.
void move_agent(engine::Res<engine::Time> time, engine::Res<map::storage::Map> map,
                engine::Query<engine::Entity, engine::Mut<components::Agent>, engine::Mut<Moving>,
                              engine::Mut<engine::Transform>, engine::Mut<map::draw_order::DrawOrder>,
                              const map::tile_agents::StackSlot&>
                    moving,
                engine::Commands commands);

// Takes one entry from the queue of every idle creature.
void process_agent_move_queues(
    engine::Query<engine::Entity, const components::Agent&, const Position&, engine::Mut<MoveQueue>,
                  engine::Without<Moving>>
        idle,
    engine::Commands commands);

// Applies the waiting teleports of creatures that are not stepping.
void teleport_agents(engine::Res<map::storage::Map> map, engine::Res<map::floors::FloorEntities> floors,
                     engine::Query<engine::Entity, const ShouldTeleport&, engine::Mut<engine::Transform>,
                                   const player::components::Player*, engine::Without<Moving>>
                         waiting,
                     engine::Commands commands);

// Post-update, before DrawOrderSet: a resting creature whose Position or
// StackSlot changed rests on its tile with its stack's sub-order.
void sync_agent_draw_order(
    engine::Query<const Position&, const map::tile_agents::StackSlot&, engine::Mut<map::draw_order::DrawOrder>,
                  engine::With<components::Agent>, engine::Without<Moving>,
                  engine::Or<engine::Changed<Position>, engine::Changed<map::tile_agents::StackSlot>>>
        resting);

}  // namespace agent::movement
