#pragma once
// The event by which the map tells the creature code that a tile's height
// changed, so that the creatures standing on it are raised or lowered. Kept
// apart from the creature module's systems so that the map can raise it
// without depending on them.
#include "src/map/position.hpp"

namespace agent::movement {

struct UpdateElevation {
    map::position::Position position;
};

}  // namespace agent::movement
