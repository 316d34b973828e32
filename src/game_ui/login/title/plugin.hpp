#pragma once
// The title backdrop and the busy spinner, with the two states they follow.
#include "engine/app/app.hpp"

namespace game_ui::login::title {

struct TitleScreenPlugin {
    // LoginBusy reads LoginPhase, so LoginPlugin registers that first.
    void build(engine::App& app) const;
};

}  // namespace game_ui::login::title
