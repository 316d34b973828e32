/*
 * Creates SkillsState, registers the observers that fill it from network events and the one that
 * toggles the window, and schedules the system that copies the state into an open window.
 */
#include "src/game_ui/skills/plugin.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/game_ui/interface_parts.hpp"
#include "src/game_ui/skills/state.hpp"
#include "src/game_ui/skills/window.hpp"

#include "engine/state/state.hpp"

namespace game_ui::skills {

void SkillsPlugin::build(engine::App& app) const {
    app.init_resource<state::SkillsState>();
    app.add_observer(engine::named<&state::on_player_skills>());
    app.add_observer(engine::named<&state::on_skill_changed>());
    app.add_observer(engine::named<&state::on_experience_changed>());
    app.add_observer(engine::named<&on_toggle_skills_window>());
    app.add_observer(engine::named<&state::on_speed_changed>());
    app.add_observer(engine::named<&state::on_player_spawned>());
    // The observers write through edit(), which marks SkillsState changed; in a frame without such
    // a write the rows are not visited.
    app.add_systems(engine::Update, engine::named<&window::update_skills_window>())
        .in_set(InterfacePart::Skills)
        .run_if(engine::in_state(core::GameState::InGame) && engine::resource_changed<state::SkillsState>());
}

}  // namespace game_ui::skills
