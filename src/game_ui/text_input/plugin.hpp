#pragma once
// Text-input support for the interface's edit fields.
#include "engine/app/app.hpp"

namespace game_ui::text_input {

struct TextInputPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace game_ui::text_input
