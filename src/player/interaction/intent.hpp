#pragma once
// Performing what the player asked to do with a thing (the records are in
// src/shared/player/intent.hpp): at once when in reach, else after walking
// next to the thing; and the wire form of where a thing lies.
#include "src/shared/core/item_config.hpp"
#include "src/map/position.hpp"
#include "src/shared/player/intent.hpp"
#include "src/network/messages/value_types.hpp"
#include "src/shared/player/components.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "engine/ecs/ecs.hpp"

namespace map::minimap {
struct MinimapData;
}
namespace map::storage {
class Map;
}
namespace player::movement {
struct MovementQueue;
}
namespace player::interaction::mode {
struct InteractionMode;
}

namespace player::interaction::intent {

using map::position::Position;
namespace msg = network::messages;

// The position naming the location in a client message: a tile's own;
// (0xFFFF, container id, slot as one byte) in a container; (0xFFFE, the
// slot's wire code, 0) in the equipment; (0xFFFE, 0xFFFF, 0) by id.
Position wire_position(const ThingLocation& location);
// A tile item's stack index as one byte; 0 for every other place.
std::uint8_t wire_stack_index(const ThingLocation& location);

// An interaction that waits for the walk to `target` (the player must stand
// on or next to it) to end.
struct PendingWalkAction {
    InteractionIntent intent;
    Position target;
};

// How an item is used, from its catalogue flags: with another thing
// (`multiuse`), opened (`usable` container) or used (`usable`).
enum class UseKind : std::uint8_t { UseWith, Open, Use };
std::optional<UseKind> use_kind(const core::items::ItemConfig& config);

// A tile is in reach when it is on the player's floor and at most one tile
// away on each axis.
bool in_reach(Position player, Position tile);

// The tiles the player must stand on or next to before `intent` is
// performed, in the order source, target; empty when it is performed at
// once (a rune used with a far tile needs none for its target).
std::vector<Position> required_positions(const InteractionIntent& intent, const core::items::ItemConfigs& configs);

// Performs an intent: queues its one client message (none for WalkTo) and
// its local effect (a Move ends the drag; a Use from a container window
// routes the container the server opens into that window).
void execute_intent(const InteractionIntent& intent, engine::Commands& commands);

// Performs the intent at once when in reach, else plans a walk over the
// explored minimap and keeps it as the pending action; "There is no way."
// when no walk is found.
void on_interaction_intent(engine::Trigger<InteractionIntent> intent, engine::Res<map::minimap::MinimapData> minimap,
                           engine::Res<core::items::ItemConfigs> configs,
                           engine::Query<const Position&, engine::With<components::Player>> players,
                           engine::ResMut<movement::MovementQueue> queue, engine::Commands commands);

}  // namespace player::interaction::intent

namespace player::interaction {

// Uses an item by its use kind: a use-with item starts targeting (the next
// primary click picks what to use it with); anything else is a Use intent,
// carrying `window` only when a container is opened from a container window.
void use_thing(intent::UseKind kind, const intent::ThingLocation& location, network::messages::ItemId item_id,
               std::optional<game_ui::window::WindowId> window, engine::Commands& commands,
               mode::InteractionMode& mode);

}  // namespace player::interaction
