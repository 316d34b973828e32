#pragma once
// The skills: the character sheet the server reports (SkillsState) and the
// "Skills" window that shows it.
#include "engine/app/app.hpp"

namespace game_ui::skills {

struct SkillsPlugin {
    void build(engine::App& app) const;
};

}  // namespace game_ui::skills
