#pragma once
// What the rest of the interface asks of the skills window.

namespace game_ui::skills {

// Opens the skills window when it is not open, closes it when it is (the
// button row's "Skills").
struct ToggleSkillsWindow {};

}  // namespace game_ui::skills
