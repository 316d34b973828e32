#pragma once
// The button row: a small fixed window in the right dock, under the minimap
// and the inventory, with the "Options", "Skills" and "Logout" buttons.
#include "engine/ecs/ecs.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/shared/game_ui/window.hpp"

namespace game_ui::button_row {

// On entering the game, once the game interface's docks and the windows
// above it exist: builds the window in the single right-panel dock (nothing
// without exactly one).
void spawn_button_row(engine::Commands commands,
                      engine::Query<engine::Entity, const window::UIWindowDock&, engine::With<window::RightPanelDock>>
                          docks,
                      engine::Res<assets::GameUiAssets> assets);

}  // namespace game_ui::button_row
