#pragma once
// The title backdrop and the busy spinner.
#include "engine/app/app.hpp"

namespace game_ui::login::title_screen {

struct TitleScreenPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace game_ui::login::title_screen
