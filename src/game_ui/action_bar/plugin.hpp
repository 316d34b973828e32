#pragma once
// The action bar and each character's bar file.
#include "engine/app/app.hpp"

namespace game_ui::action_bar {

struct ActionBarPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace game_ui::action_bar
