/*
 * Moves creatures over the map: steps and teleports wait in a queue per creature, become a Moving
 * or ShouldTeleport component, and end with the sprite at rest on its tile.
 * process_agent_move_queues takes one entry from a creature that is not walking and triggers
 * StartAgentMove, whose handler starts the timer; move_agent then slides the sprite and removes
 * Moving when the time is up, which frees the queue for the next entry. Position already names the
 * target while the sprite is still on its way, so drawing code must look at Moving as well.
 */
#include "src/agent/movement.hpp"

#include "src/logging/target.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace agent::movement {

namespace {

auto logger() { return logging::target<"agent::movement">(); }

// Floor 7 gives 0, floor 6 gives 32 and floor 8 gives -32. As the offset is taken from x and added
// to y, each floor up is drawn one tile further left and up.
float floor_offset(std::uint8_t z) { return 224.0f - 32.0f * static_cast<float>(z); }

// The tile offset of a step and the way the creature looks while making it; diagonal steps look
// east or west.
struct Delta {
    int dx;
    int dy;
    Direction facing;
};
// By WalkDirection: North, South, East, West, NorthEast, NorthWest,
// SouthEast, SouthWest.
constexpr std::array<Delta, 8> kSteps{{{0, -1, Direction::North},
                                       {0, 1, Direction::South},
                                       {1, 0, Direction::East},
                                       {-1, 0, Direction::West},
                                       {1, -1, Direction::East},
                                       {-1, -1, Direction::West},
                                       {1, 1, Direction::East},
                                       {-1, 1, Direction::West}}};

// The remainder keeps the index inside the table even for a number outside the enumeration.
const Delta& delta_of(WalkDirection d) { return kSteps[static_cast<std::size_t>(d) % kSteps.size()]; }

std::uint16_t clamp_coordinate(float v) {
    // Clamped before the cast, because converting a negative or too large float to an unsigned
    // integer is undefined.
    return static_cast<std::uint16_t>(std::clamp(v, 0.0f, 65535.0f));
}

}  // namespace

std::optional<engine::Entity> find_agent(const map::storage::Map& map, AgentId id) {
    auto it = map.agent_entities.find(id);
    if (it == map.agent_entities.end()) return std::nullopt;
    return it->second;
}

// A logarithmic curve turns speed into a divisor, and the time is rounded up to a multiple of 50
// ms. Speed 220 gives 500; on ground 160 that is 320 ms, rounded up to 350. For speed 0 the curve
// is negative, so the divisor is held at 1 and the division stays defined. Ground speed 0 gives 0
// ms.
std::uint32_t step_time_ms(std::uint16_t speed, std::uint16_t ground_speed) {
    const float a = std::round(std::log(static_cast<float>(speed) + 261.29f) * 857.36f - 4795.009f);
    const float t = std::floor(static_cast<float>(ground_speed) * 1000.0f / std::max(a, 1.0f));
    const float ms = std::ceil(t / 50.0f) * 50.0f;
    if (!(ms > 0.0f)) return 0;
    if (ms >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(ms);
}

Position step_target(Position p, WalkDirection direction) {
    const Delta& d = delta_of(direction);
    return {static_cast<std::uint16_t>(p.x + d.dx), static_cast<std::uint16_t>(p.y + d.dy), p.z};
}

Direction step_facing(WalkDirection direction) { return delta_of(direction).facing; }

engine::Vec3 rest_translation(Position p, std::uint8_t elevation) {
    const float off = floor_offset(p.z), e = elevation;
    // Elevation moves the sprite left and up by the same amount. Tile (100, 50) on floor 7 with
    // elevation 8 lies at (3192, -1592), and the same tile on floor 6 at (3160, -1560).
    return {32.0f * static_cast<float>(p.x) - off - e, off - 32.0f * static_cast<float>(p.y) + e, 0.0f};
}

// The slot is capped at 15 to stay within the low four bits, below the flag 0x80: slot 0 gives
// 128, slot 20 gives 143.
float rest_sub(std::uint32_t stack_slot) { return static_cast<float>(std::min<std::uint32_t>(stack_slot, 15) | 0x80u); }

namespace {

// Puts the sprite at rest on `p`, keeping its depth (z).
void place_at_rest(engine::Mut<engine::Transform>& transform, Position p, std::uint8_t elevation) {
    const engine::Vec3 at = rest_translation(p, elevation);
    // Compared before edit(), so that a creature already in place does not have its transform
    // marked as changed.
    if (transform->translation.x == at.x && transform->translation.y == at.y) return;
    auto& t = transform.edit();
    t.translation.x = at.x;
    t.translation.y = at.y;
}

void set_draw_order(engine::Mut<map::draw_order::DrawOrder>& order, Position tile, float sub) {
    if (order->tile == tile && order->sub == sub) return;
    auto& o = order.edit();
    o.tile = tile;
    o.sub = sub;
}

}  // namespace

void on_start_agent_move(engine::Trigger<StartAgentMove> start, engine::Res<map::storage::Map> map,
                         engine::Query<engine::Mut<components::Agent>, const Position&, engine::Mut<engine::Transform>,
                                       engine::Mut<map::draw_order::DrawOrder>, const map::tile_agents::StackSlot&>
                             agents,
                         engine::Commands commands) {
    const auto entity = find_agent(*map, start->agent);
    if (!entity) return;
    auto found = agents.get(*entity);
    if (!found) return;
    auto& [agent, position, transform, order, slot] = *found;
    if (start->stack) commands.entity(*entity).insert(map::tile_agents::StackIndex{*start->stack});

    // The step starts from the tile held in Position, not from one in the event, so Position must
    // be right before the trigger runs; process_agent_move_queues sees to that.
    const Position from = position;
    const Position target = step_target(from, start->direction);
    agent.edit().facing = step_facing(start->direction);

    if (const auto ground = map->ground_speed(target)) {
        const std::uint32_t ms = step_time_ms(agent->speed, *ground);
        // Both insertions are queued together, so Moving and the new Position appear side by side
        // and systems for resting creatures do not see the target as a place of rest.
        commands.entity(*entity).insert(
            Moving{engine::Timer(engine::Seconds{ms / 1000.0}, engine::TimerMode::Once), from, target});
        commands.entity(*entity).insert(target);
        return;
    }
    // Nowhere to walk on: the creature is shown on the target at once.
    place_at_rest(transform, target, map->elevation(target));
    set_draw_order(order, target, rest_sub(slot.value));
    commands.entity(*entity).insert(target);
}

void on_agent_change_direction(engine::Trigger<network::events::AgentChangedDirection> turned,
                               engine::Res<map::storage::Map> map,
                               engine::Query<engine::Mut<components::Agent>> agents) {
    const auto entity = find_agent(*map, turned->agent_id);
    if (!entity) return;
    auto agent = agents.get(*entity);
    // An unchanged facing returns before edit(), which would otherwise make the animation and the
    // instance record be worked out again.
    if (!agent || (*agent)->facing == turned->facing) return;
    agent->edit().facing = turned->facing;
}

void on_update_elevation(engine::Trigger<UpdateElevation> changed, engine::Res<map::storage::Map> map,
                         engine::Query<const Position&, engine::Mut<engine::Transform>, engine::With<components::Agent>,
                                       engine::Without<Moving>>
                             resting) {
    const Position p = changed->position;
    const std::uint8_t e = map->elevation(p);
    // Walking creatures are left out, as move_agent reads the elevation afresh on each run and
    // would overwrite the place.
    resting.for_each([&](const Position& at, engine::Mut<engine::Transform> transform) {
        if (at == p) place_at_rest(transform, p, e);
    });
}

void on_teleport_agent(engine::Trigger<network::events::TeleportAgent> teleport, engine::Res<map::storage::Map> map,
                       engine::Query<engine::Entity, engine::Opt<engine::Mut<MoveQueue>>, engine::With<components::Agent>>
                           agents,
                       engine::Commands commands) {
    const auto entity = find_agent(*map, teleport->agent_id);
    if (!entity) return;
    auto found = agents.get(*entity);
    if (!found) return;
    auto& [e, queue] = *found;
    // A creature with a queue gets the teleport behind the steps that arrived earlier, so the
    // order of events is kept. Without one it is marked directly.
    if (queue) {
        queue->edit().moves.push_back(QueuedTeleport{teleport->stack, teleport->position});
        return;
    }
    commands.entity(e).insert(ShouldTeleport{teleport->position, teleport->stack});
}

void move_agent(engine::Res<engine::Time> time, engine::Res<map::storage::Map> map,
                engine::Query<engine::Entity, engine::Mut<components::Agent>, engine::Mut<Moving>,
                              engine::Mut<engine::Transform>, engine::Mut<map::draw_order::DrawOrder>,
                              const map::tile_agents::StackSlot&>
                    moving,
                engine::Commands commands) {
    moving.for_each([&](engine::Entity entity, engine::Mut<components::Agent> agent, engine::Mut<Moving> step,
                        engine::Mut<engine::Transform> transform, engine::Mut<map::draw_order::DrawOrder> order,
                        const map::tile_agents::StackSlot& slot) {
        Moving& m = step.edit();
        m.timer.tick(time->delta);
        const Position from = m.from, to = m.to;
        // The arrival uses the same resting place and draw order as a creature that never moved,
        // so rounding during the slide leaves no remainder.
        if (m.timer.finished()) {
            // Marked so that the still frames are chosen again.
            agent.set_changed();
            commands.entity(entity).insert(to);
            commands.entity(entity).remove<Moving>();
            place_at_rest(transform, to, map->elevation(to));
            set_draw_order(order, to, rest_sub(slot.value));
            return;
        }
        const double duration = m.timer.duration().count();
        const float f = duration > 0.0 ? static_cast<float>(m.timer.elapsed().count() / duration) : 1.0f;
        const bool past_half = duration <= 0.0 || f > 0.5f;
        // The elevation is not blended: it changes from the start tile's to the target's once more
        // than half of the step is done. The path itself is computed without it, so that `x` and
        // `y` can be turned back into a tile below.
        const float e = map->elevation(past_half ? to : from);
        const float off_to = floor_offset(to.z), off_from = floor_offset(from.z);
        const float x = (32.0f * static_cast<float>(to.x) - off_to) * f +
                        (32.0f * static_cast<float>(from.x) - off_from) * (1.0f - f);
        const float y = (off_to - 32.0f * static_cast<float>(to.y)) * f +
                        (off_from - 32.0f * static_cast<float>(from.y)) * (1.0f - f);
        auto& t = transform.edit();
        t.translation.x = std::round(x - e);
        t.translation.y = std::round(y + e);

        // Rounds up to the more south-eastern of the tiles the sprite touches. A quarter into a
        // step east from column 10 on floor 7, x is 328, and 359 / 32 gives column 11. Going west,
        // column 10 is kept until the sprite has nearly reached 9.
        const Position drawn{clamp_coordinate(std::floor((x + 31.0f + off_to) / 32.0f)),
                             clamp_coordinate(std::floor((off_to - y + 31.0f) / 32.0f)), to.z};
        // A step north-east or south-west crosses a third tile: from (10, 10) to (11, 9) the
        // sprite is soon drawn on (11, 10), which is neither end. There it gets the lower value,
        // 32 plus the slot, in place of 128 plus the slot.
        const bool on_an_end = drawn == from || (drawn.x == to.x && drawn.y == to.y);
        const std::uint32_t s = std::min<std::uint32_t>(slot.value, 15);
        set_draw_order(order, drawn, static_cast<float>(s | (on_an_end ? 0x80u : 0x20u)));
    });
}

void process_agent_move_queues(
    engine::Query<engine::Entity, const components::Agent&, const Position&, engine::Mut<MoveQueue>,
                  engine::Without<Moving>>
        idle,
    engine::Commands commands) {
    idle.for_each([&](engine::Entity entity, const components::Agent& agent, const Position& position,
                      engine::Mut<MoveQueue> queue) {
        // Tested through the const access, so an empty queue is not marked as changed on each run.
        if (queue->moves.empty()) return;
        auto& moves = queue.edit().moves;
        // Copied before pop_front, which destroys the entry. One entry is used per creature and
        // run, whether it is carried out or skipped.
        const QueuedMove next = moves.front();
        moves.pop_front();
        if (const auto* teleport = std::get_if<QueuedTeleport>(&next)) {
            commands.entity(entity).insert(ShouldTeleport{teleport->to, teleport->stack});
            return;
        }
        const auto& step = std::get<QueuedStep>(next);
        if (!(step.from == position)) {
            // A stale start is skipped while newer entries wait; the last one
            // wins: the creature jumps to where the server says it starts.
            if (!moves.empty()) return;
            // Queued ahead of the trigger, so that on_start_agent_move finds the corrected tile in
            // Position and computes the target from it.
            commands.entity(entity).insert(step.from);
        }
        commands.trigger(StartAgentMove{step.stack, agent.id, step.direction});
    });
}

void teleport_agents(engine::Res<map::storage::Map> map, engine::Res<map::floors::FloorEntities> floors,
                     engine::Query<engine::Entity, const ShouldTeleport&, engine::Mut<engine::Transform>,
                                   const player::components::Player*, engine::Without<Moving>>
                         waiting,
                     engine::Commands commands) {
    // A creature in the middle of a step keeps its ShouldTeleport until Moving is gone, so the end
    // of the step cannot overwrite the new place.
    waiting.for_each([&](engine::Entity entity, const ShouldTeleport& teleport, engine::Mut<engine::Transform> transform,
                         const player::components::Player* player) {
        const Position to = teleport.to;
        // Must come before `floors[to.z]` is read, as the floor number is the index. The request
        // is removed here too, or the warning would return on each run.
        if (!map::position::has_valid_floor(to)) {
            logger()->warn("teleport to {} lies on no floor; dropped", map::position::tile_form(to));
            commands.entity(entity).remove<ShouldTeleport>();
            return;
        }
        place_at_rest(transform, to, map->elevation(to));
        commands.entity(entity).insert(to, map::tile_agents::StackIndex{teleport.stack});
        commands.entity(entity).remove<ShouldTeleport>();
        // The creature is hung under the entity of its new floor; the player's own creature keeps
        // its parent.
        if (!player) commands.entity(floors->floors[to.z]).add_child(entity);
    });
}

void sync_agent_draw_order(
    engine::Query<const Position&, const map::tile_agents::StackSlot&, engine::Mut<map::draw_order::DrawOrder>,
                  engine::With<components::Agent>, engine::Without<Moving>,
                  engine::Or<engine::Changed<Position>, engine::Changed<map::tile_agents::StackSlot>>>
        resting) {
    // Covers changes of tile or stack slot at rest; during a step move_agent sets the order
    // itself.
    resting.for_each([](const Position& p, const map::tile_agents::StackSlot& slot,
                        engine::Mut<map::draw_order::DrawOrder> order) { set_draw_order(order, p, rest_sub(slot.value)); });
}

}  // namespace agent::movement
