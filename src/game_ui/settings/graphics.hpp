#pragma once
// The present mode follows the vsync setting.
#include "src/shared/game_ui/settings.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/window/window.hpp"

namespace game_ui::settings::graphics {

// The window layer's automatic choice with or without vertical sync.
engine::window::PresentMode wanted_present_mode(const Settings& settings);

// Writes the wanted present mode into the primary window only when it
// differs, so the window layer re-applies it only on a real change.
void apply_present_mode(engine::Res<Settings> settings, engine::OptResMut<engine::window::PrimaryWindow> window);

}  // namespace game_ui::settings::graphics
