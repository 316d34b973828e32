#pragma once
// The map module's plugin: the tile map around the player, floors, draw
// order, tile stacks, viewport eviction and the explored minimap.
#include "engine/app/app.hpp"

namespace map {

struct MapPlugin {
    void build(engine::App& app) const;
};

}  // namespace map
