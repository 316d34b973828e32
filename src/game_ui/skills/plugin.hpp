#pragma once
// The skills window.
#include "engine/app/app.hpp"

namespace game_ui::skills {

struct SkillsPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace game_ui::skills
