#pragma once
// The creature record, as the other modules find a creature. The rest of the
// creature module (spawning, movement, instance records, head-up displays)
// builds on it; the map's tile stacks read its id.
#include "src/shared/core/sprite_group.hpp"
#include "src/network/messages/value_types.hpp"

#include "engine/ecs/entity.hpp"

#include <array>
#include <cstdint>
#include <optional>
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

// Hit points of a creature. Creatures the server shows carry a percentage
// (max 100); the player's own creature its real values.
struct Health {
    std::uint32_t current = 0;
    std::uint32_t max = 0;
    friend bool operator==(const Health&, const Health&) = default;
};

// Mana points; only the player's own creature has them.
struct Mana {
    std::uint32_t current = 0;
    std::uint32_t max = 0;
    friend bool operator==(const Mana&, const Mana&) = default;
};

// The colour class of a health ratio, 0 (red, nearly dead) to 4 (green); on
// the name plate and on the health bar's fill.
struct HealthState {
    std::uint8_t level = 4;
    friend bool operator==(const HealthState&, const HealthState&) = default;
};

// Marks the name text of a creature's plate.
struct DisplayName {};

// Marks the root of a creature's plate (name and bars).
struct WorldHud {};

// The plate of a creature: its root, its name text and the fill entities of
// its bars (absent when the creature has no such bar).
struct AgentHud {
    engine::Entity root;
    engine::Entity name_plate;
    std::optional<engine::Entity> health_bar;
    std::optional<engine::Entity> mana_bar;
    friend bool operator==(const AgentHud&, const AgentHud&) = default;
};

// The outfit's still and moving frame groups, as the animation switches
// between them.
struct AgentAnimConfigs {
    core::sprite::SharedSpriteGroup still;
    core::sprite::SharedSpriteGroup moving;
};

// Marks the creature under the pointer; its record is drawn lightened.
struct Hovered {};

}  // namespace agent::components
