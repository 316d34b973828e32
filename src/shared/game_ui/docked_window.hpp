#pragma once
// The root of a fixed-size window that a module spawns straight into a dock
// (the inventory, the minimap) rather than through AddUIWindow.
#include "src/shared/game_ui/window.hpp"

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"

namespace game_ui::window {

// Spawns the root of window `id` at index 0 of dock `dock_id`: `width` by
// `height` logical pixels (never shorter), a raised two-pixel bevel shifted
// left over the dock's edge, content clipped and laid out as a column, drawn
// above the dock. The caller adds the content under it and the root to the
// dock's entity.
engine::Entity spawn_docked_window_root(engine::Commands& commands, WindowId id, DockId dock_id, float width,
                                        float height);

}  // namespace game_ui::window
