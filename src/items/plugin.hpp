#pragma once
// The items module's plugin: map items, inventory, containers, dragging.
#include "engine/app/app.hpp"

namespace items {

struct ItemsPlugin {
    void build(engine::App& app) const;
};

}  // namespace items
