#pragma once
// The interface toolkit's window system, dialogs and menus.
#include "engine/app/app.hpp"

namespace game_ui::window {

struct UIWindowPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace game_ui::window
