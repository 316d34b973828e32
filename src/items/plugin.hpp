#pragma once
// The items module's plugin: map items, inventory, containers, dragging.
#include "engine/app/app.hpp"

namespace items {

struct ItemsPlugin {
    void build(engine::App& app) const;
};

// The item windows' share of the plugin: the systems and observers of the
// inventory and container windows, the drag ghost and the split dialog, and
// the building of the inventory window on entering the game.
void add_item_windows(engine::App& app);

}  // namespace items
