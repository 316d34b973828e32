#pragma once
// HUD scaling to the game viewport, added last of the client's plugins.
#include "engine/app/app.hpp"

namespace overlay {

// Fits the HUD image, the HUD camera and the HUD roots to the game viewport
// each frame in game, after the interface layout has sized the viewport and
// before transforms are propagated.
struct OverlayPlugin {
    void build(engine::App& app) const;
};

}  // namespace overlay
