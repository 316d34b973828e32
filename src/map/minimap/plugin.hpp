#pragma once
// The explored minimap: kept on disk and shown in a window.
#include "engine/app/app.hpp"

namespace map::minimap {

struct MinimapPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace map::minimap
