/*
 * Maps the vsync setting to a present mode and carries it over to the primary window.
 */
#include "src/game_ui/settings/graphics.hpp"

namespace game_ui::settings::graphics {

engine::window::PresentMode wanted_present_mode(const Settings& settings) {
    return settings.vsync ? engine::window::PresentMode::AutoVsync : engine::window::PresentMode::AutoNoVsync;
}

void apply_present_mode(engine::Res<Settings> settings, engine::OptResMut<engine::window::PrimaryWindow> window) {
    // There may be no primary window; the setting then simply has no effect.
    if (!window) return;
    const auto wanted = wanted_present_mode(*settings);
    if ((*window)->present_mode != wanted) window->edit().present_mode = wanted;
}

}  // namespace game_ui::settings::graphics
