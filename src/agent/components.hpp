#pragma once
// The creature record, as the other modules find a creature. The rest of the
// creature module (spawning, movement, instance records, head-up displays)
// builds on it; the map's tile stacks read its id.
#include "src/core/sprite/sprite_group.hpp"
#include "src/network/messages/value_types.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace agent::components {

// An outfit's four colour bytes.
struct OutfitColors {
    std::uint8_t head = 0;
    std::uint8_t body = 0;
    std::uint8_t legs = 0;
    std::uint8_t feet = 0;
    friend bool operator==(const OutfitColors&, const OutfitColors&) = default;
};

// One creature shown on the map (the player's own included). Requires
// map::tile_agents::StackSlot, its place in its tile's creature list.
struct Agent {
    std::string name;
    // The boxes of the outfit's still and moving frame groups, by facing
    // (North, East, South, West), copied at spawn.
    std::array<core::sprite::Box, 4> still_boxes{};
    std::array<core::sprite::Box, 4> moving_boxes{};
    std::array<float, 2> shift{};  // the still group's shift
    OutfitColors colors;
    network::messages::AgentId id;
    std::uint16_t speed = 0;
    std::uint8_t pattern_z = 0;
    network::messages::AgentKind kind = network::messages::AgentKind::Creature;
    network::messages::Direction facing = network::messages::Direction::North;
    // Pattern row y > 0 is drawn when y AND row_mask is not 0.
    std::uint8_t row_mask = 3;
};

}  // namespace agent::components
