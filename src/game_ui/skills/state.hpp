#pragma once
// The character sheet as the server reports it: each skill's level and
// progress, the total experience and the player's walking speed. The skills
// window is its only reader.
#include "engine/ecs/ecs.hpp"
#include "src/shared/agent/components.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/value_types.hpp"
#include "src/shared/player/components.hpp"

#include <cstdint>
#include <map>

namespace game_ui::skills::state {

using network::messages::Skill;
using network::messages::SkillProgress;

struct SkillsState {
    // The last level and progress of each skill reported; a full report
    // replaces the whole map.
    std::map<Skill, SkillProgress> skills;
    std::uint64_t experience = 0;
    // The player's own walking speed, in the server's unit.
    std::uint16_t speed = 0;
    friend bool operator==(const SkillsState&, const SkillsState&) = default;
};

// A full report: experience and every skill; a skill listed twice keeps its
// later entry, one not listed is gone.
void on_player_skills(engine::Trigger<network::events::PlayerSkills> event, engine::ResMut<SkillsState> state);
void on_skill_changed(engine::Trigger<network::events::SkillChanged> event, engine::ResMut<SkillsState> state);
void on_experience_changed(engine::Trigger<network::events::ExperienceChanged> event,
                           engine::ResMut<SkillsState> state);
// Only the player's own creature's speed counts (and only while exactly one
// player creature exists); any other leaves the state untouched.
void on_speed_changed(engine::Trigger<network::events::AgentSpeedUpdated> event,
                      engine::Query<const agent::components::Agent&, engine::With<player::components::Player>> player,
                      engine::ResMut<SkillsState> state);
void on_player_spawned(engine::Trigger<network::events::SpawnPlayer> event, engine::ResMut<SkillsState> state);

}  // namespace game_ui::skills::state
