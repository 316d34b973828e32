#pragma once
// How the next click or drag on the game is read: plainly, as the end of an
// item drag, or as the pick of a target for a pending purpose; and the
// events and marks that the targeting leaves for other modules.
#include "src/network/messages/value_types.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/shared/player/intent.hpp"

#include <cstdint>
#include <variant>

namespace player::interaction::mode {

using intent::ThingLocation;
namespace msg = network::messages;

// Use this item with the thing picked.
struct UseWithPurpose {
    msg::ItemId item_id;
    ThingLocation source;
    friend bool operator==(const UseWithPurpose&, const UseWithPurpose&) = default;
};
// Cast this spell at the tile picked.
struct CastAtTile {
    msg::SpellId spell_id;
    friend bool operator==(const CastAtTile&, const CastAtTile&) = default;
};
// Give the item picked to this action-bar slot.
struct PickObject {
    std::uint16_t slot = 0;
    friend bool operator==(const PickObject&, const PickObject&) = default;
};
using TargetingPurpose = std::variant<UseWithPurpose, CastAtTile, PickObject>;

struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
};
struct Dragging {
    bool moved = false;  // true after one pixel of travel
    core::items::SharedTileItem item;
    ThingLocation from;
    friend bool operator==(const Dragging&, const Dragging&) = default;
};
struct Targeting {
    TargetingPurpose purpose;
    friend bool operator==(const Targeting&, const Targeting&) = default;
};

// The resource; idle at first.
struct InteractionMode {
    std::variant<Idle, Dragging, Targeting> state;
    bool targeting() const { return std::holds_alternative<Targeting>(state); }
};

// The item picked for an action-bar slot in PickObject targeting.
struct ObjectPicked {
    core::items::SharedTileItem item;
    std::uint16_t slot = 0;
};

// The container window whose content the next container the server opens
// replaces.
struct ContainerNavTarget {
    game_ui::window::WindowId window;
};

}  // namespace player::interaction::mode
