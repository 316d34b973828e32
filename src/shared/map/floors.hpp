#pragma once
// The sixteen floor parents: every map item root, every creature but the
// player's own and every effect and missile hangs under the entity of its
// floor, so that a floor is shown or hidden as a whole (map/floors.hpp).
#include "src/map/position.hpp"

#include "engine/ecs/entity.hpp"

#include <array>
#include <cstdint>

namespace map::floors {

// Element z is the parent entity of floor z. Inserted once at start-up and
// kept for the whole run.
struct FloorEntities {
    std::array<engine::Entity, map::position::kFloorCount> floors{};
    engine::Entity operator[](std::uint8_t z) const { return floors[z]; }
};

}  // namespace map::floors
