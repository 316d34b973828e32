#pragma once
// Player control: key bindings, walking, interaction, combat target, spells.
#include "engine/app/app.hpp"

namespace player {

struct PlayerPlugin {
    void build(engine::App& app) const;
};

}  // namespace player
