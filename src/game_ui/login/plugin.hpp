#pragma once
// The login and session screens.
#include "src/game_ui/login/title_screen/plugin.hpp"

#include "engine/app/app.hpp"

namespace game_ui::login {

struct LoginPlugin {
    void build(engine::App& app) const { app.add_plugin(title_screen::TitleScreenPlugin{}); }
};

}  // namespace game_ui::login
