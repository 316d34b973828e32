#pragma once
// The client's three cameras and the two images they draw into.
//
// Cameras render in ascending order: the HUD camera (-1) into the HUD image,
// the game camera (0) into the game image, then the interface camera (1) into
// the window, where the interface shows both images. World entities are on
// render layer 0, the interface camera on layer 1 and the HUD on layer 2.
#include "engine/asset/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/render/components.hpp"
#include "src/shared/camera/components.hpp"

namespace camera {

// Start-up system: the interface camera, drawing the interface tree into the
// window without clearing it.
void spawn_ui_camera(engine::Commands commands);

// Start-up system: both images with their resources, the game camera, the
// HUD camera under it and the viewport text root under that.
void spawn_game_camera(engine::Commands commands, engine::ResMut<engine::asset::Assets<engine::render::Image>> images);

}  // namespace camera
