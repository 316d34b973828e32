#pragma once
// The title backdrop and the busy spinner.
#include "engine/app/app.hpp"
#include "src/game_ui/login/title_screen/states.hpp"

namespace game_ui::login::title_screen {

struct TitleScreenPlugin {
    // LoginBusy reads LoginPhase, so LoginPlugin registers that first.
    void build(engine::App& app) const {
        app.add_computed_state<TitleScreen>();
        app.add_computed_state<LoginBusy>();
    }
};

}  // namespace game_ui::login::title_screen
