/*
 * Keeps SkillsState in step with the server, one observer per network event. A full skills report
 * replaces the map and the experience, while the other events each overwrite a single value.
 */
#include "src/game_ui/skills/state.hpp"

namespace game_ui::skills::state {

void on_player_skills(engine::Trigger<network::events::PlayerSkills> event, engine::ResMut<SkillsState> state) {
    // Filled from empty instead of merged into the old map, which is what drops skills the report
    // leaves out.
    std::map<Skill, SkillProgress> skills;
    for (const auto& entry : event->skills) skills[entry.skill] = entry.progress;
    SkillsState& s = state.edit();
    s.experience = event->experience;
    s.skills = std::move(skills);
}

void on_skill_changed(engine::Trigger<network::events::SkillChanged> event, engine::ResMut<SkillsState> state) {
    state.edit().skills[event->skill] = event->progress;
}

void on_experience_changed(engine::Trigger<network::events::ExperienceChanged> event,
                           engine::ResMut<SkillsState> state) {
    state.edit().experience = event->experience;
}

void on_speed_changed(engine::Trigger<network::events::AgentSpeedUpdated> event,
                      engine::Query<const agent::components::Agent&, engine::With<player::components::Player>> player,
                      engine::ResMut<SkillsState> state) {
    // Returning before edit() keeps other creatures' speed changes from marking the state changed
    // and waking the window's update.
    const agent::components::Agent* me = player.single();
    if (!me || me->id != event->agent_id) return;
    state.edit().speed = event->speed;
}

// Unlike on_speed_changed this needs no player entity, so the speed is stored even if the creature
// does not exist yet.
void on_player_spawned(engine::Trigger<network::events::SpawnPlayer> event, engine::ResMut<SkillsState> state) {
    state.edit().speed = event->speed;
}

}  // namespace game_ui::skills::state
