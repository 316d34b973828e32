#pragma once
// HUD scaling to the game viewport.
#include "engine/app/app.hpp"

namespace overlay {

struct OverlayPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace overlay
