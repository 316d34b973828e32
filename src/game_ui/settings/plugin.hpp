#pragma once
// The user's settings: loaded from settings.json while the plugin is built,
// so they exist before any start-up system runs; saved and applied to the
// window whenever they change.
#include "engine/app/app.hpp"

namespace game_ui::settings {

struct SettingsPlugin {
    void build(engine::App& app) const;
};

}  // namespace game_ui::settings
