#pragma once
// The map module's plugin: the tile map around the player and the minimap.
#include "src/map/minimap/plugin.hpp"

#include "engine/app/app.hpp"

namespace map {

struct MapPlugin {
    void build(engine::App& app) const { app.add_plugin(minimap::MinimapPlugin{}); }
};

}  // namespace map
