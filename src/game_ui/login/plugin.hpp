#pragma once
// The login and session screens: the login form, the character list, the
// update-required dialog, the title backdrop with its spinner, and the way
// back to them when connecting fails or a game session ends.
#include "engine/app/app.hpp"

namespace game_ui::login {

struct LoginPlugin {
    void build(engine::App& app) const;
};

}  // namespace game_ui::login
