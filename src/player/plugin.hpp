#pragma once
// Player control: key bindings, walking, interaction, combat target, spells.
#include "engine/app/app.hpp"

namespace player {

struct PlayerPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace player
