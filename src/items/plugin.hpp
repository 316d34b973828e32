#pragma once
// The items module's plugin: map items, inventory, containers, dragging.
#include "engine/app/app.hpp"

namespace items {

struct ItemsPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace items
