#pragma once
// The minimap window: the explored map around the player, one pixel per
// tile, in the right panel's dock.
#include "engine/app/app.hpp"

namespace map::minimap_ui {

struct MinimapPlugin {
    // TODO(minimap window): setup_minimap on entering InGame and
    //   update_minimap_image in Update while InGame.
    void build(engine::App&) const {}
};

}  // namespace map::minimap_ui
