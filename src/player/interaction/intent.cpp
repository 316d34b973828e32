/*
 * Turns a player's request about a thing into a client message at once, or into a walk that must
 * end first. A request arrives as an InteractionIntent, from use_thing or from elsewhere.
 * on_interaction_intent asks required_positions which tiles matter, tests them with in_reach, and
 * then calls execute_intent, plans a walk or refuses. A planned interaction leaves three things
 * that belong together: the queued steps, the AutoWalkTarget and the PendingWalkAction that holds
 * the intent.
 */
#include "src/player/interaction/intent.hpp"

namespace player::interaction::intent {

namespace {
// Both marks travel in the x field, so the encoding relies on no real tile having an x of 0xFFFE
// or 0xFFFF.
constexpr std::uint16_t kContainerMark = 0xFFFF;
constexpr std::uint16_t kCarriedMark = 0xFFFE;
}  // namespace

Position wire_position(const ThingLocation& location) {
    struct Visit {
        Position operator()(const OnTile& t) const { return t.position; }
        Position operator()(const InContainer& c) const {
            // The slot takes the field that holds the floor of a tile: slot 3 of container 5
            // becomes (0xFFFF, 5, 3).
            return {kContainerMark, c.container_id.value, static_cast<std::uint8_t>(c.slot)};
        }
        Position operator()(const InInventory& i) const { return {kCarriedMark, msg::slot_to_wire(i.slot), 0}; }
        // Shares its mark with the equipment, so only the y of 0xFFFF tells a thing named by id
        // from an equipment slot.
        Position operator()(const ById&) const { return {kCarriedMark, 0xFFFF, 0}; }
    };
    return std::visit(Visit{}, location);
}

std::uint8_t wire_stack_index(const ThingLocation& location) {
    if (const auto* t = std::get_if<OnTile>(&location)) return static_cast<std::uint8_t>(t->stack_index);
    return 0;
}

}  // namespace player::interaction::intent

#include "src/shared/items/events.hpp"
#include "src/map/minimap.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/shared/network/send_message.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/movement.hpp"
#include "src/player/pathfinding.hpp"

#include <cstdlib>

namespace player::interaction::intent {

namespace {

using core::items::ItemFlag;

// Raises the text and nothing else: the step queue, walk target and pending action of an earlier
// walk are not touched here.
void refuse(engine::Commands& commands) {
    commands.trigger(network::events::ShowTextMessage{
        msg::TextMessage{"There is no way.", msg::TextMessageType::ActionDenied}});
}

// Empties the queued steps for `path`, heads the walk for `target` and keeps
// the intent until the player arrives.
void plan_walk(const InteractionIntent& intent, Position target, const std::vector<msg::WalkDirection>& path,
               movement::MovementQueue& queue, engine::Commands& commands) {
    movement::queue_path(queue, path);
    // Both resources name the tile of the thing, not the tile where the player stops, because the
    // path ends beside it.
    commands.insert_resource(pathfinding::AutoWalkTarget{target});
    commands.insert_resource(PendingWalkAction{intent, target});
}

}  // namespace

std::optional<UseKind> use_kind(const core::items::ItemConfig& config) {
    // Multiuse is tested first, so an item with both flags is a use-with item. A container without
    // Usable gets no use kind.
    if (config.has(ItemFlag::Multiuse)) return UseKind::UseWith;
    if (config.has(ItemFlag::Usable)) return config.has(ItemFlag::IsContainer) ? UseKind::Open : UseKind::Use;
    return std::nullopt;
}

bool in_reach(Position player, Position tile) {
    // The differences are taken as int so they can be negative: player x 100 and tile x 101 give
    // -1, which is in reach, while 102 gives -2 and is not. Diagonal neighbours and the player's
    // own tile count as in reach.
    return player.z == tile.z && std::abs(int(player.x) - int(tile.x)) <= 1 &&
           std::abs(int(player.y) - int(tile.y)) <= 1;
}

std::vector<Position> required_positions(const InteractionIntent& intent, const core::items::ItemConfigs& configs) {
    std::vector<Position> out;
    const auto tile_of = [](const ThingLocation& l) -> const OnTile* { return std::get_if<OnTile>(&l); };
    // Only the tile a thing is moved from counts; its destination may be far away. Looking and
    // attacking match no branch and so need no tile, and neither does a source in a container or
    // in the equipment.
    if (const auto* move = std::get_if<Move>(&intent.kind)) {
        if (const OnTile* t = tile_of(move->from)) out.push_back(t->position);
    } else if (const auto* use = std::get_if<Use>(&intent.kind)) {
        if (const OnTile* t = tile_of(use->location)) out.push_back(t->position);
    } else if (const auto* with = std::get_if<UseWith>(&intent.kind)) {
        // An item missing from the catalogue counts as no rune, so its target tile has to be
        // reached.
        const auto config = configs.get(with->source_item_id.value);
        const bool rune = config && config->has(ItemFlag::Rune);
        if (const OnTile* t = tile_of(with->source)) out.push_back(t->position);
        // Source and target both on tiles give two entries, source first, and the caller reads
        // them by index. A source in the equipment with a target on a tile gives one entry.
        if (const OnTile* t = tile_of(with->target); t && !rune) out.push_back(t->position);
    }
    return out;
}

void execute_intent(const InteractionIntent& intent, engine::Commands& commands) {
    struct Visit {
        engine::Commands& commands;
        void send(msg::ClientMessage m) const { commands.trigger(network::systems::SendMessage{std::move(m)}); }
        // on_interaction_intent handles a WalkTo before it gets here; the overload exists because
        // std::visit needs one for every alternative.
        void operator()(const WalkTo&) const {}
        void operator()(const LookAt& l) const { send(msg::Look{wire_position(l.location)}); }
        void operator()(const Move& m) const {
            send(msg::MoveItem{wire_position(m.from), m.item_id, m.amount, wire_stack_index(m.from),
                               wire_position(m.to)});
            commands.trigger(items::events::ItemDragEnded{});
        }
        void operator()(const Use& u) const {
            send(msg::UseItem{wire_position(u.location), u.item_id, wire_stack_index(u.location)});
            // use_thing sets a window only for a container opened from inside a container; without
            // one the navigation target is left as it is.
            if (u.window) commands.insert_resource(mode::ContainerNavTarget{*u.window});
        }
        void operator()(const UseWith& u) const {
            send(msg::UseItemWith{wire_position(u.source), u.source_item_id, wire_stack_index(u.source),
                                  wire_position(u.target), u.target_item_id, wire_stack_index(u.target),
                                  u.target_agent});
        }
        void operator()(const Attack& a) const { send(msg::SetTarget{a.target, a.sequence}); }
    };
    std::visit(Visit{commands}, intent.kind);
}

void on_interaction_intent(engine::Trigger<InteractionIntent> intent, engine::Res<map::minimap::MinimapData> minimap,
                           engine::Res<core::items::ItemConfigs> configs,
                           engine::Query<const Position&, engine::With<components::Player>> players,
                           engine::ResMut<movement::MovementQueue> queue, engine::Commands commands) {
    // Without a player position there is nothing to measure from, and the request is dropped
    // without a message.
    const Position* player = players.single();
    if (!player) return;
    if (const auto* walk = std::get_if<WalkTo>(&intent->kind)) {
        const auto path = pathfinding::path_to_tile(*player, walk->target, *minimap);
        if (!path) return refuse(commands);
        movement::queue_path(queue.edit(), *path);
        commands.insert_resource(pathfinding::AutoWalkTarget{walk->target});
        // A new walk is the player's latest wish: an interaction still
        // waiting at the end of an older walk would fire somewhere the
        // player no longer means to act.
        commands.remove_resource<PendingWalkAction>();
        return;
    }
    const std::vector<Position> required = required_positions(*intent, *configs);
    // all_of is true for an empty list, so requests that need no tile run here at once. Past this
    // point the list holds at least one position.
    if (std::all_of(required.begin(), required.end(), [&](Position p) { return in_reach(*player, p); }))
        return execute_intent(*intent, commands);
    if (required.size() == 1) {
        const auto path = pathfinding::path_next_to(*player, required[0], *minimap);
        if (!path) return refuse(commands);
        return plan_walk(*intent, required[0], *path, queue.edit(), commands);
    }
    // required_positions adds at most two entries and the shorter lists are dealt with above, so
    // both indexes exist.
    const Position s = required[0], t = required[1];
    const bool one_floor = player->z == s.z && s.z == t.z;
    // A tile beside both can exist only when they are at most two apart: x 10 and x 12 share x 11,
    // but nothing is within one of both 10 and 13. The floors must match because in_reach demands
    // it.
    if (!one_floor || pathfinding::cheb(s, t) > 2) return refuse(commands);
    const auto path = pathfinding::path_next_to_both(*player, s, t, *minimap);
    if (!path) return refuse(commands);
    // The walk is headed for the target of the use, not its source, though the path ends next to
    // both.
    plan_walk(*intent, t, *path, queue.edit(), commands);
}

}  // namespace player::interaction::intent

namespace player::interaction {

void use_thing(intent::UseKind kind, const intent::ThingLocation& location, network::messages::ItemId item_id,
               std::optional<game_ui::window::WindowId> window, engine::Commands& commands,
               mode::InteractionMode& mode) {
    if (kind == intent::UseKind::UseWith) {
        // Nothing is sent yet. The item id and location are kept so that the targeting handlers
        // can tell when the source has changed.
        mode.state = mode::Targeting{mode::UseWithPurpose{item_id, location}};
        return;
    }
    const bool into_window = kind == intent::UseKind::Open && std::holds_alternative<intent::InContainer>(location);
    commands.trigger(intent::InteractionIntent{intent::Use{item_id, location, into_window ? window : std::nullopt}});
}

}  // namespace player::interaction
