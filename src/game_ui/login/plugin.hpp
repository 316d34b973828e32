#pragma once
// The login and session screens.
#include "src/game_ui/login/title_screen/plugin.hpp"

#include "engine/app/app.hpp"
#include "src/core/game_state.hpp"
#include "src/game_ui/login/states.hpp"

namespace game_ui::login {

struct LoginPlugin {
    void build(engine::App& app) const {
        app.add_sub_state<LoginPhase>(core::GameState::LoginScreen);
        app.add_plugin(title_screen::TitleScreenPlugin{});
        app.init_resource<PendingLoginError>();
    }
};

}  // namespace game_ui::login
