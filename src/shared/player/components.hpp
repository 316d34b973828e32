#pragma once
// The player's own creature, as the other modules find it.
#include "src/shared/core/item_config.hpp"
#include "src/network/messages/value_types.hpp"

#include <cstdint>
#include <map>

namespace player::components {

// Marks the one creature entity that is the player's own character and holds
// its creature id. Systems that follow the player query for the single entity
// with it and do nothing while there is none.
struct Player {
    network::messages::AgentId id;
};

// The player's equipment and how much more the player can carry, from the
// player's description to the end of the session.
struct PlayerInventory {
    // Slots without an item have no entry.
    std::map<network::messages::InventorySlot, core::items::SharedTileItem> slots;
    // In hundredths of the displayed unit, as item weights are counted.
    std::uint32_t capacity = 0;
};

}  // namespace player::components
