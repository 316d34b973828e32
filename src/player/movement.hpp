#pragma once
// The player's own walking: one queue of walk and turn requests (from keys
// and planned paths), paced by the step time, with at most one walk awaiting
// the server's answer. A walk is predicted at once on the player's creature;
// the server's answer confirms it, corrects it from where the player really
// stood, or refuses it (the creature slides back and a click-walk is planned
// anew).
//
// The decisions are plain functions over the queue and the map, so that the
// systems and observers only turn their outcomes into messages and events.
#include "src/map/position.hpp"
#include "src/map/storage.hpp"
#include "src/network/messages/value_types.hpp"

#include "src/network/events/events.hpp"
#include "src/player/components.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/time/timer.hpp"

#include <cstdint>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

namespace map::minimap {
struct MinimapData;
}
namespace items::instancing {
struct ChangedTileQueue;
}
namespace core::items {
class ItemConfigs;
}

namespace player::movement {

using map::position::Position;
using network::messages::Direction;
using network::messages::WalkDirection;

// Events: walk one step / turn, from the keyboard.
struct MovePlayer {
    WalkDirection direction = WalkDirection::North;
};
struct ChangePlayerDirection {
    Direction facing = Direction::North;
};

// One queued request: a walk in a direction or a turn to a facing.
using MovementStep = std::variant<WalkDirection, Direction>;

struct MovementQueue {
    // Waiting requests, oldest first; no upper bound.
    std::deque<MovementStep> steps;
    // The pace of walking: an entry is taken only once it has finished. A
    // zero-length timer finishes on its first tick, so the first entry goes
    // in the first frame.
    engine::Timer step_timer;
    // The walk awaiting the server's answer and the tile it leads to; set
    // and cleared together.
    std::optional<Position> pending_target;
    std::optional<WalkDirection> pending_walk;
    // A turn was sent and the player's facing change not yet seen.
    bool awaiting_turn = false;
};

// The elevation, in world units, of the tile the player's creature is drawn
// on; the camera takes it off again so that the view follows the tile.
struct PlayerElevation {
    float value = 0;
};

// The step time in milliseconds of a step by a creature of `speed` onto
// ground of `ground_speed`, three times as long for a diagonal step:
// a = round(ln(speed + 261.29) × 857.36 − 4795.009); ms = ceil(floor(g ×
// 1000 ÷ max(a, 1)) ÷ 50) × 50, saturating at the u32 range.
std::uint32_t step_time_ms(std::uint16_t speed, std::uint16_t ground_speed, bool diagonal);

// --- the keyboard's requests

// A walk key replaces everything queued by one walk (the step in flight is
// still answered first).
void queue_walk(MovementQueue& queue, WalkDirection direction);
// A turn key replaces the newest entry, walk or turn.
void queue_turn(MovementQueue& queue, Direction facing);
// A planned walk replaces everything queued.
void queue_path(MovementQueue& queue, const std::vector<WalkDirection>& path);

// --- taking the next entry, once per frame

struct PlayerState {
    Position position;
    std::uint16_t speed = 0;
    bool moving = false;
};
struct SendTurn {
    Direction facing;
};
struct SendWalk {
    WalkDirection direction;
    Position target;
};
// The tile ahead is not walkable (or not known): "You can't go there".
struct WalkRefused {};
using QueueOutcome = std::variant<std::monostate, SendTurn, SendWalk, WalkRefused>;

// Advances the pace timer by `delta`, then takes the oldest entry when the
// player stands still, the pace has run out and nothing awaits an answer. A
// walk onto a walkable tile becomes the pending walk (and restarts the pace
// from the tile's ground speed when it has one); a turn sets awaiting_turn.
QueueOutcome take_next_step(MovementQueue& queue, const PlayerState& player, const map::storage::Map& map,
                            engine::Seconds delta);

// --- the server's answers

// The predicted step was right: the strip of the step's direction is stored.
struct WalkConfirmed {
    WalkDirection direction;
};
// The server put the player on another tile one step from where it stood:
// the creature slides from `from` to the server's tile in `duration`, the
// pace restarts with it, and the strip of `direction` is stored.
struct WalkCorrected {
    WalkDirection direction;
    Position from;
    engine::Seconds duration;
};
// The server's tile is not one step from where the player stood: the true
// position must be asked for; nothing is stored.
struct WalkUnexplained {};
using AckOutcome = std::variant<WalkConfirmed, WalkCorrected, WalkUnexplained>;

// The server confirmed a step to `server`. `player` is the creature's
// position and speed as drawn now. Clears the pending walk; a discarded
// prediction empties the queue.
AckOutcome settle_walk(MovementQueue& queue, const PlayerState& player, Position server,
                       const map::storage::Map& map);

// The server refused the pending walk: the queue is emptied and the pending
// walk cleared; the tile the player stood on before it, when a walk was
// pending.
std::optional<Position> refuse_walk(MovementQueue& queue);

// After a refusal, the walk to plan anew from `back`: next to the pending
// action's target when there is one, else to the click-walk's target.
enum class Replan { Nothing, Planned, NoWayForAction, NoWayForTarget };
Replan replan_from(MovementQueue& queue, Position back, const std::optional<Position>& action_target,
                   const std::optional<Position>& walk_target, const map::minimap::MinimapData& minimap);

// The tiles a step in `direction` brings into view on `floor` for the
// player standing at `player` after it, in the order the server sends them.
std::vector<Position> strip_positions(Position player, std::uint8_t floor, WalkDirection direction);

// Stores the strips of a confirmed step at `player` (the server's tile):
// each floor group's tiles paired in order with its strip's positions
// (surplus tiles or positions are left alone), each stored tile queued for
// redrawing. A tile with an item the catalogue lacks stops everything that
// follows (record_tile has raised ClientOutdated).
void store_walk_strips(const std::vector<network::messages::FloorTiles>& groups, Position player,
                       WalkDirection direction, map::storage::Map& map, const core::items::ItemConfigs& configs,
                       map::minimap::MinimapData& minimap, items::instancing::ChangedTileQueue& changed,
                       engine::Commands& commands);

// --- observers of the requests

// A walk key: the queue becomes that one walk; a click-walk and its pending
// interaction are dropped.
void on_player_walk(engine::Trigger<MovePlayer> event, engine::ResMut<MovementQueue> queue,
                    engine::Commands commands);
void on_player_change_direction(engine::Trigger<ChangePlayerDirection> event, engine::ResMut<MovementQueue> queue);
// The player's facing changed (the local turn or the server's): the turn is
// no longer awaited.
void player_changed_direction_ack(engine::Trigger<network::events::AgentChangedDirection> event,
                                  engine::Query<const components::Player&> players,
                                  engine::ResMut<MovementQueue> queue);

}  // namespace player::movement
