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
#include "src/shared/agent/components.hpp"
#include "src/agent/movement.hpp"
#include "src/shared/agent/update_elevation.hpp"
#include "src/camera/cameras.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/map/position.hpp"
#include "src/map/storage.hpp"
#include "src/map/viewport.hpp"
#include "src/network/messages/value_types.hpp"

#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/time/time.hpp"
#include "engine/time/timer.hpp"
#include "engine/transform/transform.hpp"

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
namespace player::pathfinding {
struct AutoWalkTarget;
}
namespace player::interaction::intent {
struct PendingWalkAction;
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

// --- the systems and observers that carry the decisions out
//
// Each works on the single player creature (Player with Position and Agent)
// and does nothing while there is not exactly one.

// The player's creature as the walking code reads it.
using PlayerQuery = engine::Query<engine::Entity, const map::position::Position&, const agent::components::Agent&,
                                  const agent::movement::Moving*, engine::With<components::Player>>;

// Update, in game, no session ending: once per frame, the next queued entry.
// A walk is sent and predicted at once (StartAgentMove after the client
// message); a turn is sent and shown at once; a walk onto a tile that is not
// walkable shows "You can't go there" and sends nothing.
void process_move_queue(engine::Res<map::storage::Map> map, engine::Res<engine::Time> time,
                        engine::ResMut<MovementQueue> queue, PlayerQuery player, engine::Commands commands);

// The server confirmed a step: a right prediction stays; a wrong one slides
// the creature to the server's tile (or asks where the player is, when that
// tile is not one step away). Then the tiles that came into view are stored
// and the view centre follows.
void on_ack_walk(engine::Trigger<network::events::PlayerWalk> event, engine::ResMut<MovementQueue> queue,
                 engine::ResMut<map::storage::Map> map, engine::ResMut<items::instancing::ChangedTileQueue> changed,
                 engine::ResMut<map::minimap::MinimapData> minimap,
                 engine::ResMut<map::viewport::ViewportCenter> center, engine::Res<core::items::ItemConfigs> configs,
                 PlayerQuery player, engine::Commands commands);

// The server refused the pending step: the creature slides back within a
// frame and a click-walk or interaction walk is planned anew from there
// ("There is no way." when none exists).
void on_walk_denied(engine::Trigger<network::events::PlayerWalkDenied> event, engine::ResMut<MovementQueue> queue,
                    engine::OptRes<pathfinding::AutoWalkTarget> walk_target,
                    engine::OptRes<interaction::intent::PendingWalkAction> pending_action,
                    engine::Res<map::minimap::MinimapData> minimap, PlayerQuery player, engine::Commands commands);

// The server states where the player is: the creature goes there when the
// step in progress would have ended (in the next frame when standing still).
void on_player_position(engine::Trigger<network::events::PlayerPosition> event, engine::ResMut<MovementQueue> queue,
                        PlayerQuery player, engine::Commands commands);

// The elevation of the player's standing tile changed.
void on_update_elevation_player(engine::Trigger<agent::movement::UpdateElevation> event,
                                engine::Res<map::storage::Map> map, PlayerQuery player,
                                engine::ResMut<PlayerElevation> elevation);

// Update, in game, after the creatures have moved: the elevation of the tile
// the creature is drawn on (the step's end once past half of it).
void update_player_elevation(engine::Res<map::storage::Map> map, PlayerQuery player,
                             engine::ResMut<PlayerElevation> elevation);

// Post-update, in game, before the interface layout: the game camera onto
// the centre of the player's tile, the elevation taken off again.
void center_on_player(
    engine::Res<PlayerElevation> elevation,
    engine::Query<const engine::Transform&, engine::With<components::Player>> player,
    engine::Query<engine::Mut<engine::Transform>, engine::With<camera::GameCamera>, engine::Without<components::Player>>
        camera);

// Update stage, after the move queue: performs the pending action once the
// walk is over (nothing queued or awaiting an answer) and the player stands
// in reach of its target.
void fire_pending_action(engine::Res<MovementQueue> queue,
                         engine::OptRes<interaction::intent::PendingWalkAction> pending,
                         engine::Query<const map::position::Position&, engine::With<components::Player>> players,
                         engine::Commands commands);

}  // namespace player::movement
