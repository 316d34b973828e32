#pragma once
// The tiles whose item sprites must be drawn anew. The map observers, the
// viewport eviction and the walk confirmation push positions at the back;
// the item rebuild takes them from the front, once per frame, and redraws
// each tile from the Map. A position may stand in it more than once.
#include "src/map/position.hpp"

#include <deque>

namespace items::instancing {

struct ChangedTileQueue {
    std::deque<map::position::Position> positions;

    void push(map::position::Position p) { positions.push_back(p); }
};

}  // namespace items::instancing
