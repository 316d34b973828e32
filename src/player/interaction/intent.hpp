#pragma once
// What the player asked to do with a thing, and where a thing lies: the
// shared records of interaction, raised by pointer gestures, the context
// menu, the split dialog, the action bar and the keyboard, performed by
// player control (walking next to the thing first when needed).
#include "src/game_ui/window/components.hpp"
#include "src/map/position.hpp"
#include "src/network/messages/value_types.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

namespace player::interaction::intent {

using map::position::Position;
namespace msg = network::messages;

// Where an item is. Client messages name each place by a position and a
// stack index (see wire_position / wire_stack_index).
struct OnTile {
    Position position;
    std::size_t stack_index = 0;  // in the tile's item list, 0 = bottom
    friend bool operator==(const OnTile&, const OnTile&) = default;
};
struct InContainer {
    msg::ContainerId container_id;
    std::size_t slot = 0;
    friend bool operator==(const InContainer&, const InContainer&) = default;
};
struct InInventory {
    msg::InventorySlot slot = msg::InventorySlot::Head;
    friend bool operator==(const InInventory&, const InInventory&) = default;
};
// An item named by its id alone (the action bar's items).
struct ById {
    friend bool operator==(const ById&, const ById&) = default;
};
using ThingLocation = std::variant<OnTile, InContainer, InInventory, ById>;

// The position naming the location in a client message: a tile's own;
// (0xFFFF, container id, slot as one byte) in a container; (0xFFFE, the
// slot's wire code, 0) in the equipment; (0xFFFE, 0xFFFF, 0) by id.
Position wire_position(const ThingLocation& location);
// A tile item's stack index as one byte; 0 for every other place.
std::uint8_t wire_stack_index(const ThingLocation& location);

struct WalkTo {
    Position target;
    friend bool operator==(const WalkTo&, const WalkTo&) = default;
};
struct LookAt {
    ThingLocation location;
    friend bool operator==(const LookAt&, const LookAt&) = default;
};
struct Move {
    std::uint8_t amount = 0;
    msg::ItemId item_id;
    ThingLocation from;
    ThingLocation to;
    friend bool operator==(const Move&, const Move&) = default;
};
struct Use {
    msg::ItemId item_id;
    ThingLocation location;
    std::optional<game_ui::window::WindowId> window;  // the container window the item lies in
    friend bool operator==(const Use&, const Use&) = default;
};
struct UseWith {
    msg::ItemId source_item_id;
    msg::ItemId target_item_id;
    std::optional<msg::AgentId> target_agent;
    ThingLocation source;
    ThingLocation target;
    friend bool operator==(const UseWith&, const UseWith&) = default;
};
// Sets (or, without a creature, clears) the combat target; `sequence` is
// the client's count of target changes after this one.
struct Attack {
    std::uint32_t sequence = 0;
    std::optional<msg::AgentId> target;
    friend bool operator==(const Attack&, const Attack&) = default;
};

// The event.
struct InteractionIntent {
    std::variant<WalkTo, LookAt, Move, Use, UseWith, Attack> kind;
    friend bool operator==(const InteractionIntent&, const InteractionIntent&) = default;
};

// An interaction that waits for the walk to `target` (the player must stand
// on or next to it) to end.
struct PendingWalkAction {
    InteractionIntent intent;
    Position target;
};

}  // namespace player::interaction::intent
