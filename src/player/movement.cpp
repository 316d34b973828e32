/*
 * Turns queued walk and turn requests into client messages, and the server's answers into changes
 * of the queue, the map and the creature's motion. MovementQueue is the shared state:
 * take_next_step records a pending walk or an awaited turn, and no further entry leaves the queue
 * until the matching answer or event clears that record. The plain functions decide and return an
 * outcome; the systems and observers then send, slide, store or show a text according to it.
 * PlayerElevation is the second shared value, written from the map's elevations and read when the
 * camera is centred.
 */
#include "src/player/movement.hpp"

#include "src/logging/target.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/shared/network/send_message.hpp"
#include "src/map/minimap.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/pathfinding.hpp"
#include "src/player/steps.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace player::movement {

namespace {

auto logger() { return logging::target<"player::movement">(); }

engine::Seconds milliseconds(std::uint32_t ms) { return std::chrono::milliseconds(ms); }

void deny(engine::Commands& commands, const char* text) {
    network::events::ShowTextMessage shown;
    shown.text = text;
    shown.message_type = network::messages::TextMessageType::ActionDenied;
    commands.trigger(std::move(shown));
}

void send(engine::Commands& commands, network::messages::ClientMessage message) {
    commands.trigger(network::systems::SendMessage{std::move(message)});
}

PlayerState state_of(const agent::components::Agent& agent, const Position& position,
                     const agent::movement::Moving* moving) {
    // A null `moving` means that the creature has no slide in progress.
    return PlayerState{position, agent.speed, moving != nullptr};
}

// Slides the creature from `from` to `to` over `duration`; its Position
// names `to` once the slide ends (or at once, with `with_position`).
void slide(engine::Commands& commands, engine::Entity creature, Position from, Position to,
           engine::Seconds duration, bool with_position) {
    agent::movement::Moving step{engine::Timer(duration, engine::TimerMode::Once), from, to};
    if (with_position)
        commands.entity(creature).insert(std::move(step), to);
    else
        commands.entity(creature).insert(std::move(step));
}

}  // namespace

// For speed 220 and ground speed 160, a is 500, the quotient 320 and the time 350 ms once rounded
// up to a multiple of 50; a diagonal step takes 1050 ms.
std::uint32_t step_time_ms(std::uint16_t speed, std::uint16_t ground_speed, bool diagonal) {
    const float a = std::round(std::log(static_cast<float>(speed) + 261.29f) * 857.36f - 4795.009f);
    // Very low speeds make `a` negative (speed 0 gives -23), so the lower limit of 1 prevents a
    // division by zero or a negative time.
    const float t = std::floor(static_cast<float>(ground_speed) * 1000.0f / std::max(a, 1.0f));
    const float ms = std::ceil(t / 50.0f) * 50.0f;
    // As a float the u32 maximum rounds up to 4294967296, so the test must be `>=`: whatever is
    // below it fits the range when cast.
    constexpr float kMax = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
    const std::uint64_t straight = ms <= 0 ? 0 : ms >= kMax ? std::numeric_limits<std::uint32_t>::max()
                                                            : static_cast<std::uint64_t>(ms);
    // Tripled in 64 bits, so the product cannot wrap before it is limited to the u32 range.
    const std::uint64_t total = diagonal ? straight * 3 : straight;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max()));
}

void queue_walk(MovementQueue& queue, WalkDirection direction) {
    queue.steps.clear();
    queue.steps.emplace_back(direction);
}

// Only the newest entry gives way: with North, North queued, a turn to East leaves North, then the
// turn. On an empty queue the turn is simply added.
void queue_turn(MovementQueue& queue, Direction facing) {
    if (!queue.steps.empty()) queue.steps.pop_back();
    queue.steps.emplace_back(facing);
}

void queue_path(MovementQueue& queue, const std::vector<WalkDirection>& path) {
    queue.steps.clear();
    for (WalkDirection d : path) queue.steps.emplace_back(d);
}

QueueOutcome take_next_step(MovementQueue& queue, const PlayerState& player, const map::storage::Map& map,
                            engine::Seconds delta) {
    // Ticked before the checks below, so the pace also runs down while the creature slides or an
    // answer is outstanding; ticking later would add that wait to the step time.
    queue.step_timer.tick(delta);
    if (player.moving || !queue.step_timer.finished() || queue.pending_walk || queue.awaiting_turn ||
        queue.steps.empty())
        return std::monostate{};

    // The entry leaves the queue before it is judged, so a refused walk is not tried again in the
    // next frame.
    const MovementStep step = queue.steps.front();
    queue.steps.pop_front();
    if (const auto* facing = std::get_if<Direction>(&step)) {
        // A turn leaves the step timer alone; the next entry waits only for
        // player_changed_direction_ack to clear this flag.
        queue.awaiting_turn = true;
        return SendTurn{*facing};
    }
    const WalkDirection direction = std::get<WalkDirection>(step);
    const Position target = steps::moved(player.position, direction);
    // Returning before the pending fields are set matters: nothing is sent for this walk, so no
    // answer would come to clear them and the queue would stand still.
    if (!map.is_walkable(target)) return WalkRefused{};
    // Without a ground speed the finished timer stays as it is, and only the pending walk and the
    // slide hold the next entry back.
    if (const auto ground = map.ground_speed(target))
        queue.step_timer = engine::Timer(
            milliseconds(step_time_ms(player.speed, *ground, steps::is_diagonal(direction))), engine::TimerMode::Once);
    queue.pending_walk = direction;
    queue.pending_target = target;
    return SendWalk{direction, target};
}

AckOutcome settle_walk(MovementQueue& queue, const PlayerState& player, Position server,
                       const map::storage::Map& map) {
    // Both fields are read and cleared in one go, so every outcome below leaves no walk pending.
    const std::optional<WalkDirection> walk = std::exchange(queue.pending_walk, std::nullopt);
    const std::optional<Position> target = std::exchange(queue.pending_target, std::nullopt);
    // The only outcome that keeps the queue, since the remaining steps were planned from just this
    // tile.
    if (walk && target && *target == server) return WalkConfirmed{*walk};

    queue.steps.clear();
    // The creature's Position may or may not have reached the predicted tile by now, so the start
    // is worked out from the prediction. After a predicted step East to (101, 100) the start is
    // (100, 100); a server tile of (100, 99) then means a step North.
    const Position from = walk && target ? steps::stepped_back(*target, *walk) : player.position;
    // The coordinates are widened to int so that a step West or North gives -1. A change of floor
    // is never explained as a step.
    const std::optional<WalkDirection> direction =
        from.z == server.z ? steps::direction_of(int{server.x} - int{from.x}, int{server.y} - int{from.y})
                           : std::nullopt;
    if (!direction) return WalkUnexplained{};

    // The pace follows the ground of the server's tile, not of the predicted one. Where that has
    // no ground speed, 1 ms lets the creature arrive almost at once.
    const std::optional<std::uint16_t> ground = map.ground_speed(server);
    const engine::Seconds duration =
        ground ? milliseconds(step_time_ms(player.speed, *ground, steps::is_diagonal(*direction)))
               : engine::Seconds(std::chrono::milliseconds(1));
    queue.step_timer = engine::Timer(duration, engine::TimerMode::Once);
    return WalkCorrected{*direction, from, duration};
}

std::optional<Position> refuse_walk(MovementQueue& queue) {
    // The queue is emptied even when no walk was pending; the caller then gets no tile and neither
    // slides the creature nor plans again.
    queue.steps.clear();
    const std::optional<WalkDirection> walk = std::exchange(queue.pending_walk, std::nullopt);
    const std::optional<Position> target = std::exchange(queue.pending_target, std::nullopt);
    if (!walk || !target) return std::nullopt;
    return steps::stepped_back(*target, *walk);
}

Replan replan_from(MovementQueue& queue, Position back, const std::optional<Position>& action_target,
                   const std::optional<Position>& walk_target, const map::minimap::MinimapData& minimap) {
    std::optional<std::vector<WalkDirection>> path;
    if (action_target)
        path = pathfinding::path_next_to(back, *action_target, minimap);
    else if (walk_target)
        path = pathfinding::path_to_tile(back, *walk_target, minimap);
    else
        return Replan::Nothing;
    // The two failures are kept apart because on_walk_denied drops different targets for them. An
    // empty path is not a failure: it counts as Planned and leaves nothing queued, so
    // fire_pending_action may act at once if the target is in reach.
    if (!path) return action_target ? Replan::NoWayForAction : Replan::NoWayForTarget;
    queue_path(queue, *path);
    return Replan::Planned;
}

std::vector<Position> strip_positions(Position player, std::uint8_t floor, WalkDirection direction) {
    // The window of `floor` seen from the player, shifted one tile per floor
    // of difference; its bounds are kept inside the coordinate range.
    const int d = int{player.z} - int{floor};
    const auto clamp = [](int v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 65535)); };
    // The window is 18 by 14 tiles. A player at (100, 100, 7) sees x 92 to 109 and y 94 to 107 on
    // floor 7; on floor 5 the difference is 2, giving x 94 to 111 and y 96 to 109.
    const std::uint16_t x_min = clamp(player.x + d - 8), x_max = clamp(player.x + d + 9);
    const std::uint16_t y_min = clamp(player.y + d - 6), y_max = clamp(player.y + d + 7);

    std::vector<Position> out;
    const auto row = [&](std::uint16_t y) {
        // The counter is an int because a 16-bit one would wrap at an upper bound of 65535 and the
        // loop would never end.
        for (int x = x_min; x <= x_max; ++x) out.push_back({static_cast<std::uint16_t>(x), y, floor});
    };
    const auto column = [&](std::uint16_t x, int from, int to) {
        for (int y = from; y <= to; ++y) out.push_back({x, static_cast<std::uint16_t>(y), floor});
    };
    switch (direction) {
        // `player` is the position after the step, so the newly visible tiles are the window's
        // outermost row or column on the side walked towards.
        case WalkDirection::North: row(y_min); break;
        case WalkDirection::South: row(y_max); break;
        case WalkDirection::East: column(x_max, y_min, y_max); break;
        case WalkDirection::West: column(x_min, y_min, y_max); break;
        // A diagonal step gives a row and then a column that leaves out the shared corner, so no
        // tile appears twice: away from the map's edges that is 18 + 13 = 31 positions.
        case WalkDirection::NorthEast: row(y_min), column(x_max, y_min + 1, y_max); break;
        case WalkDirection::NorthWest: row(y_min), column(x_min, y_min + 1, y_max); break;
        case WalkDirection::SouthEast: row(y_max), column(x_max, y_min, y_max - 1); break;
        case WalkDirection::SouthWest: row(y_max), column(x_min, y_min, y_max - 1); break;
    }
    return out;
}

void store_walk_strips(const std::vector<network::messages::FloorTiles>& groups, Position player,
                       WalkDirection direction, map::storage::Map& map, const core::items::ItemConfigs& configs,
                       map::minimap::MinimapData& minimap, items::instancing::ChangedTileQueue& changed,
                       engine::Commands& commands) {
    for (const network::messages::FloorTiles& group : groups) {
        // A floor the client keeps no table for is dropped (record_tile
        // would refuse each of its tiles), not taken for a catalogue fault.
        if (!map::position::has_valid_floor({0, 0, group.floor})) {
            logger()->warn("walk answer's strip of floor {} around {} lies on no floor the client keeps; dropped",
                           group.floor, map::position::tile_form(player));
            continue;
        }
        const std::vector<Position> strip = strip_positions(player, group.floor, direction);
        // Tiles carry no position of their own here; index i alone links them to the strip, so the
        // order of strip_positions must match the order of the message.
        const std::size_t pairs = std::min(strip.size(), group.tiles.size());
        for (std::size_t i = 0; i < pairs; ++i) {
            // Tiles recorded before the failing one stay stored and queued for redrawing.
            if (!map::minimap::record_tile(group.tiles[i], strip[i], map, configs, minimap, commands)) return;
            changed.push(strip[i]);
        }
    }
}

void on_player_walk(engine::Trigger<MovePlayer> event, engine::ResMut<MovementQueue> queue,
                    engine::Commands commands) {
    // The pending walk is left in place, so its answer can still be matched by settle_walk or
    // refuse_walk.
    queue_walk(queue.edit(), event->direction);
    // If these two stayed, a refusal of the key's walk would plan a route to the old click target,
    // and the old action could still fire once the player came into reach.
    commands.remove_resource<pathfinding::AutoWalkTarget>();
    commands.remove_resource<interaction::intent::PendingWalkAction>();
}

void on_player_change_direction(engine::Trigger<ChangePlayerDirection> event, engine::ResMut<MovementQueue> queue) {
    queue_turn(queue.edit(), event->facing);
}

void player_changed_direction_ack(engine::Trigger<network::events::AgentChangedDirection> event,
                                  engine::Query<const components::Player&> players,
                                  engine::ResMut<MovementQueue> queue) {
    const components::Player* player = players.single();
    // Other creatures turn through the same event; their turns must not release the player's
    // queue.
    if (!player || player->id != event->agent_id) return;
    queue.edit().awaiting_turn = false;
}

void process_move_queue(engine::Res<map::storage::Map> map, engine::Res<engine::Time> time,
                        engine::ResMut<MovementQueue> queue, PlayerQuery player, engine::Commands commands) {
    auto found = player.single();
    if (!found) return;
    const auto& [entity, position, agent, moving] = *found;
    const QueueOutcome outcome = take_next_step(queue.edit(), state_of(agent, position, moving), *map, time->delta);
    if (const auto* turn = std::get_if<SendTurn>(&outcome)) {
        send(commands, network::messages::ChangeDirection{turn->facing});
        // This local event also reaches player_changed_direction_ack, so the queue goes on without
        // waiting for the server to report the turn.
        network::events::AgentChangedDirection turned;
        turned.agent_id = agent.id;
        turned.facing = turn->facing;
        commands.trigger(std::move(turned));
    } else if (const auto* walk = std::get_if<SendWalk>(&outcome)) {
        send(commands, network::messages::MovePlayer{walk->direction});
        commands.trigger(agent::movement::StartAgentMove{std::nullopt, agent.id, walk->direction});
    } else if (std::holds_alternative<WalkRefused>(outcome)) {
        deny(commands, "You can't go there");
    }
}

void on_ack_walk(engine::Trigger<network::events::PlayerWalk> event, engine::ResMut<MovementQueue> queue,
                 engine::ResMut<map::storage::Map> map, engine::ResMut<items::instancing::ChangedTileQueue> changed,
                 engine::ResMut<map::minimap::MinimapData> minimap,
                 engine::ResMut<map::viewport::ViewportCenter> center, engine::Res<core::items::ItemConfigs> configs,
                 PlayerQuery player, engine::Commands commands) {
    auto found = player.single();
    if (!found) return;
    const auto& [entity, position, agent, moving] = *found;
    const Position server = event->position;
    const AckOutcome outcome = settle_walk(queue.edit(), state_of(agent, position, moving), server, *map);
    // Assigned in both branches that go on to store the strips; the remaining branch returns.
    WalkDirection direction;
    if (const auto* confirmed = std::get_if<WalkConfirmed>(&outcome)) {
        direction = confirmed->direction;
    } else if (const auto* corrected = std::get_if<WalkCorrected>(&outcome)) {
        direction = corrected->direction;
        // Position is written together with the slide, so readers see the server's tile at once
        // and not only when the slide ends.
        slide(commands, entity, corrected->from, server, corrected->duration, true);
    } else {
        // Without a direction it is unknown which strip the tiles belong to, so the map and the
        // view centre stay unchanged. The answer arrives in on_player_position.
        send(commands, network::messages::GetPlayerPosition{});
        return;
    }
    store_walk_strips(event->tiles, server, direction, map.edit(), *configs, minimap.edit(), changed.edit(), commands);
    center.set_if_neq(map::viewport::ViewportCenter{server});
}

void on_walk_denied(engine::Trigger<network::events::PlayerWalkDenied>, engine::ResMut<MovementQueue> queue,
                    engine::OptRes<pathfinding::AutoWalkTarget> walk_target,
                    engine::OptRes<interaction::intent::PendingWalkAction> pending_action,
                    engine::Res<map::minimap::MinimapData> minimap, PlayerQuery player, engine::Commands commands) {
    auto found = player.single();
    if (!found) return;
    const auto& [entity, position, agent, moving] = *found;
    // This must come before replan_from, which fills the queue again; the other way round the new
    // path would be wiped.
    const std::optional<Position> back = refuse_walk(queue.edit());
    if (!back) return;
    // Inserting a new Moving replaces the predicted step if it is still running. Position names
    // the tile walked back to only when this slide ends.
    slide(commands, entity, position, *back, std::chrono::milliseconds(1), false);
    const std::optional<Position> action = pending_action ? std::optional(pending_action->target) : std::nullopt;
    const std::optional<Position> target = walk_target ? std::optional(walk_target->target) : std::nullopt;
    switch (replan_from(queue.edit(), *back, action, target, *minimap)) {
        case Replan::NoWayForAction:
            commands.remove_resource<interaction::intent::PendingWalkAction>();
            commands.remove_resource<pathfinding::AutoWalkTarget>();
            deny(commands, "There is no way.");
            break;
        // Reached only without a pending action, since replan_from prefers that, so the walk
        // target is all there is to drop.
        case Replan::NoWayForTarget:
            commands.remove_resource<pathfinding::AutoWalkTarget>();
            deny(commands, "There is no way.");
            break;
        case Replan::Nothing:
        case Replan::Planned: break;
    }
}

void on_player_position(engine::Trigger<network::events::PlayerPosition> event, engine::ResMut<MovementQueue> queue,
                        PlayerQuery player, engine::Commands commands) {
    auto found = player.single();
    if (!found) return;
    const auto& [entity, position, agent, moving] = *found;
    MovementQueue& q = queue.edit();
    // Both halves of the pending walk go together; if one stayed, take_next_step or a later answer
    // would work with half a record.
    q.pending_walk.reset();
    q.pending_target.reset();
    // A 300 ms step that has run for 120 ms leaves 180 ms for the slide to the stated tile.
    const engine::Seconds remaining =
        moving ? moving->timer.duration() - moving->timer.elapsed() : engine::Seconds(std::chrono::milliseconds(1));
    // The lower limit keeps the duration from going negative should the elapsed time exceed the
    // step's length.
    slide(commands, entity, position, event->position, std::max(remaining, engine::Seconds(0)), false);
}

void on_update_elevation_player(engine::Trigger<agent::movement::UpdateElevation> event,
                                engine::Res<map::storage::Map> map, PlayerQuery player,
                                engine::ResMut<PlayerElevation> elevation) {
    auto found = player.single();
    if (!found) return;
    const Position& position = std::get<1>(*found);
    // Elevation changes on other tiles leave the player's value alone.
    if (!(position == event->position)) return;
    elevation.edit().value = static_cast<float>(map->elevation(position));
}

void update_player_elevation(engine::Res<map::storage::Map> map, PlayerQuery player,
                             engine::ResMut<PlayerElevation> elevation) {
    auto found = player.single();
    if (!found) return;
    const auto& [entity, position, agent, moving] = *found;
    Position tile = position;
    if (moving) {
        const double duration = moving->timer.duration().count();
        // A zero-length step counts as past half, which also avoids dividing by zero. The
        // comparison is strict: 150 ms of 300 ms still gives the tile being left.
        const bool past_half =
            duration <= 0.0 || static_cast<float>(moving->timer.elapsed().count() / duration) > 0.5f;
        tile = past_half ? moving->to : moving->from;
    }
    elevation.edit().value = static_cast<float>(map->elevation(tile));
}

// The Without filter keeps the camera's writable Transform apart from the player's readable one,
// so the two queries cannot touch the same component.
void center_on_player(
    engine::Res<PlayerElevation> elevation,
    engine::Query<const engine::Transform&, engine::With<components::Player>> player,
    engine::Query<engine::Mut<engine::Transform>, engine::With<camera::GameCamera>, engine::Without<components::Player>>
        camera) {
    const engine::Transform* followed = player.single();
    auto game_camera = camera.single();
    if (!followed || !game_camera) return;
    // The elevation shifts the creature left and up by `e`, which is undone here: drawn at (312,
    // -632) with e = 8 it gives (336, -656), the same as a creature at (320, -640) with no
    // elevation.
    const float e = elevation->value;
    // std::round rounds halves away from zero.
    const engine::Vec3 wanted{std::round(followed->translation.x + 16.0f + e),
                              std::round(followed->translation.y - 16.0f - e), 1000.0f};
    // The transform is opened for writing only when the target differs, so a resting camera is not
    // written each frame.
    if (!((*game_camera)->translation == wanted)) game_camera->edit().translation = wanted;
}

void fire_pending_action(engine::Res<MovementQueue> queue,
                         engine::OptRes<interaction::intent::PendingWalkAction> pending,
                         engine::Query<const map::position::Position&, engine::With<components::Player>> players,
                         engine::Commands commands) {
    const map::position::Position* player = players.single();
    if (!pending || !player) return;
    // An empty queue alone does not mean the walk is over: the last entry leaves it when sent,
    // before its answer arrives.
    if (!queue->steps.empty() || queue->pending_walk || queue->awaiting_turn) return;
    // Out of reach, the action stays pending and is checked again on the next run.
    if (!interaction::intent::in_reach(*player, pending->target)) return;
    interaction::intent::execute_intent(pending->intent, commands);
    // Removed once performed, or the action would repeat on every run while the player stays in
    // reach.
    commands.remove_resource<interaction::intent::PendingWalkAction>();
    commands.remove_resource<pathfinding::AutoWalkTarget>();
}

}  // namespace player::movement
