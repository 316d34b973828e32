#pragma once
// The "Skills" window: experience, speed and a row with a progress bar for
// each skill known when it opened, in a fixed order, with a groove under
// the level. An ordinary window of the window system: it docks, moves,
// folds and closes like any other. Its numbers follow SkillsState; its rows
// are fixed when it opens.
#include "engine/ecs/ecs.hpp"
#include "engine/text/components.hpp"
#include "src/agent/hud.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/skills/events.hpp"
#include "src/game_ui/skills/state.hpp"
#include "src/shared/game_ui/window.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace game_ui::skills::window {

using network::messages::Skill;

// On the window's content root.
struct SkillsWindow {};
// On the rows; `value` names the text showing the number, `bar` the fill.
struct ExperienceRow {
    engine::Entity value;
};
struct SpeedRow {
    engine::Entity value;
};
struct SkillRow {
    engine::Entity value;
    engine::Entity bar;
    Skill skill = Skill::Level;
};

inline constexpr std::size_t kContentHeight = 150;

// The rows in the order they stand, whatever order the server used.
inline constexpr std::array<std::pair<Skill, std::string_view>, 7> kRows{{
    {Skill::Level, "Level"},
    {Skill::Magic, "Magic Level"},
    {Skill::Sword, "Sword"},
    {Skill::Axe, "Axe"},
    {Skill::Club, "Club"},
    {Skill::Distance, "Distance"},
    {Skill::Shielding, "Shielding"},
}};

// A progress in hundredths of a percent as a fill ratio: 10000 and more
// is full.
float progress_ratio(std::uint16_t percent_bp);

// Queues the window's content for `skills` and returns its root.
engine::Entity spawn_content(engine::Commands& commands, const assets::GameUiAssets& assets,
                             const state::SkillsState& skills);

// In game, in frames in which SkillsState changed: the open window's
// numbers and bars follow it. A row whose skill is no longer reported, or
// whose text or bar is gone, stays as it is.
void update_skills_window(engine::Res<state::SkillsState> skills,
                          engine::Query<const ExperienceRow&> experience_rows,
                          engine::Query<const SpeedRow&> speed_rows, engine::Query<const SkillRow&> skill_rows,
                          engine::Query<engine::Mut<engine::text::Text>> texts,
                          engine::Query<engine::Mut<agent::hud::HudBar>> bars);

}  // namespace game_ui::skills::window

namespace game_ui::skills {

// Closes the open skills window, or opens one built from the current
// SkillsState.
void on_toggle_skills_window(
    engine::Trigger<ToggleSkillsWindow> event,
    engine::Query<const game_ui::window::UiWindowRef&, engine::With<window::SkillsWindow>> open,
    engine::Res<assets::GameUiAssets> assets, engine::Res<state::SkillsState> skills, engine::Commands commands);

}  // namespace game_ui::skills
