#pragma once
// What the mouse pointer is over: the game tile and its top creature, or a
// container or equipment slot. Kept by player control's hover and by the
// slot observers of the item windows; read by every click and drop.
#include "src/map/position.hpp"
#include "src/network/messages/value_types.hpp"

#include "engine/ecs/entity.hpp"

#include <array>
#include <cstddef>
#include <optional>

namespace player::interaction::hover {

struct MouseHoverState {
    // Logical window pixels from the top-left corner, the last position seen
    // inside the window.
    std::array<float, 2> screen_position{0, 0};
    // The tile under the pointer while it is over the game viewport; always
    // on the player's floor.
    std::optional<map::position::Position> tile_position;
    // The creature on top of that tile's stack.
    std::optional<network::messages::AgentId> agent;
    // The content root of the container window whose slot is under the
    // pointer, and that slot.
    std::optional<engine::Entity> container;
    std::optional<std::size_t> container_slot;
    std::optional<network::messages::InventorySlot> inventory_slot;
};

}  // namespace player::interaction::hover
