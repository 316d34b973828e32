#pragma once
// What the player asked to do with a thing, and where a thing lies: the
// records of interaction that the pointer gestures, the context menu, the
// split dialog, the action bar and the keyboard raise, and player control
// performs.
#include "src/map/position.hpp"
#include "src/network/messages/value_types.hpp"
#include "src/shared/game_ui/window.hpp"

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

}  // namespace player::interaction::intent
