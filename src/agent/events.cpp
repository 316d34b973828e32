/*
 * Applies the server's creature messages to the entities and to the Map. The spawn handler writes
 * the Map's id-to-entity entry, which the other handlers look up through find_agent; while an id
 * has no entry, they return without effect. Entity changes go through commands, whereas the Map
 * and the instance slots are edited in place, so replacing or removing a creature must update its
 * tile, its table entry, its slot and its entity together. Steps are handed on to the movement
 * module as a trigger or a queue entry, and new points reach the HUD through the change marks on
 * Health and Mana.
 */
#include "src/agent/events.hpp"

#include "src/logging/target.hpp"

namespace agent::events {

namespace {

auto logger() { return logging::target<"agent::events">(); }

using movement::find_agent;

// One routine for Health and Mana, which have the same shape.
template <class Component, class Event>
void copy_points(const Event& event, const map::storage::Map& map, engine::Query<engine::Mut<Component>>& points) {
    // Uses set without comparing first, so systems filtered on Changed run again even when the
    // server repeats the same numbers.
    const auto entity = find_agent(map, event.agent_id);
    if (!entity) return;
    if (auto p = points.get(*entity)) p->set(Component{event.current, event.max});
}

}  // namespace

void on_spawn_agent(engine::Trigger<network::events::SpawnAgent> spawn,
                    engine::ResMut<instancing::LoadedMaterials> loaded,
                    engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials,
                    engine::ResMut<engine::asset::Assets<engine::render::Mesh>> meshes,
                    engine::ResMut<instancing::AgentInstances> instances, engine::ResMut<map::storage::Map> map,
                    engine::OptRes<game_ui::assets::GameUiAssets> ui_assets,
                    engine::Res<core::sprite::Appearances> appearances,
                    engine::Res<map::floors::FloorEntities> floors,
                    engine::OptRes<core::instances::MaterialShader<material::AgentMaterial>> shader,
                    engine::Query<const engine::render::MeshTag&> tags,
                    engine::Query<const player::components::Player&, const components::Health*,
                                  const components::Mana*>
                        players,
                    engine::Commands commands) {
    // Works in a fixed order: check the floor, save what the player's old creature knows, tear the
    // old one down, build the new one, then record it. The saved values are copies, since the
    // components they come from go with the old entity.
    const network::events::SpawnAgent& s = *spawn;
    // Checked before anything is touched, so a rejected spawn leaves an existing creature of that
    // id in place. The floor lookup at the end indexes by this same z and relies on the check.
    if (!map::position::has_valid_floor(s.position)) {
        logger()->warn("creature {} appears at {}, which lies on no floor; dropped", s.agent_id.value,
                       map::position::tile_form(s.position));
        return;
    }
    map::storage::Map& m = map.edit();
    std::optional<player::components::Player> player;
    // The player's own creature shown anew keeps what only the player's
    // description and status tell: the true health and mana, where the
    // spawn carries the health as a share of 100.
    std::optional<components::Health> player_health;
    std::optional<components::Mana> player_mana;
    if (const auto old = find_agent(m, s.agent_id)) {
        if (auto p = players.get(*old)) {
            player = std::get<0>(*p);
            if (const components::Health* health = std::get<1>(*p)) player_health = *health;
            if (const components::Mana* mana = std::get<2>(*p)) player_mana = *mana;
        }
        // The despawn takes the plate with it.
        if (const engine::render::MeshTag* tag = tags.get(*old)) {
            // The slot number is read from the entity's own tag, so it is freed before the entity
            // is despawned.
            instances.edit().free(tag->value);
            commands.despawn(*old);
        }
        // Clears both records of the id, the tile's list and the table. A table entry left behind
        // would lead later messages to a despawned entity if the build below fails.
        m.remove_agent(s.agent_id);
        m.agent_entities.erase(s.agent_id);
    }

    const engine::asset::Handle<engine::asset::FontAsset> no_font;
    const engine::asset::Handle<engine::asset::Shader> no_shader;
    instancing::SpawnContext context{commands,
                                     loaded.edit(),
                                     materials.edit(),
                                     meshes.edit(),
                                     instances.edit(),
                                     ui_assets ? ui_assets->font : no_font,
                                     *appearances,
                                     m,
                                     shader ? shader->shader : no_shader};
    instancing::AgentSpawn what = instancing::agent_spawn_of(s);
    what.kind = s.kind;
    // For most creatures a spawn health of 60 becomes 60 of 100. If the player's old creature had
    // 430 of 500, that pair is kept instead, because the share alone could not restore it.
    what.health = player_health.value_or(components::Health{s.health, 100});
    what.mana = player_mana;
    const auto created = instancing::spawn_agent_entity(context, std::move(what));
    // Returns before the id is recorded, so later moves and life changes for this creature find no
    // entry and are ignored.
    if (!created) {
        logger()->error("creature {} wears outfit {}, which the catalogue lacks; the client is outdated",
                        s.agent_id.value, s.outfit.id.value);
        commands.trigger(network::events::ClientOutdated{});
        return;
    }
    // From here on find_agent can resolve the id. Both the player's and other creatures need this,
    // so it comes before the player branch returns.
    commands.entity(*created).insert(map::tile_agents::StackIndex{s.stack});
    m.set_agent_entity(s.agent_id, *created);
    if (player) {
        // Without a MoveQueue, on_move_agent starts the player's steps directly or drops them, and
        // never queues them.
        commands.entity(*created).insert(*player).remove<movement::MoveQueue>();
        return;
    }
    commands.entity(floors->floors[s.position.z]).add_child(*created);
}

void on_move_agent(engine::Trigger<network::events::MoveAgent> move, engine::Res<map::storage::Map> map,
                   engine::Query<const map::position::Position&, const movement::Moving*,
                                 engine::Opt<engine::Mut<movement::MoveQueue>>, engine::With<components::Agent>>
                       agents,
                   engine::Commands commands) {
    // Chooses between queueing, dropping and starting the step, from whether the creature has a
    // queue and whether it is stepping.
    const auto entity = find_agent(*map, move->agent_id);
    if (!entity) return;
    auto found = agents.get(*entity);
    if (!found) return;
    auto& [position, moving, queue] = *found;
    // Pending moves count as busy even when no step is running. Otherwise a new step would start
    // ahead of those already waiting and the order would be lost. The step's origin is stored with
    // it, since the creature has not reached that tile yet.
    if (queue && (moving || !(*queue)->moves.empty())) {
        queue->edit().moves.push_back(movement::QueuedStep{move->stack, move->direction, move->from});
        return;
    }
    if (!queue && moving) return;
    // The correction is issued before the trigger, so the step is asked for after the position has
    // been set to its origin. A creature already there gets no needless insert.
    if (!(position == move->from)) commands.entity(*entity).insert(move->from);
    commands.trigger(movement::StartAgentMove{move->stack, move->agent_id, move->direction});
}

void on_remove_agent(engine::Trigger<network::events::RemoveAgent> remove,
                     engine::ResMut<instancing::AgentInstances> instances, engine::ResMut<map::storage::Map> map,
                     engine::Query<const engine::render::MeshTag&, engine::With<components::Agent>> tags,
                     engine::Commands commands) {
    // The entity is fetched before the table entry is erased, because the tag lookup and the
    // despawn below still need it.
    const auto entity = find_agent(*map, remove->agent_id);
    if (!entity) return;
    map::storage::Map& m = map.edit();
    m.remove_agent(remove->agent_id);
    m.agent_entities.erase(remove->agent_id);
    if (const engine::render::MeshTag* tag = tags.get(*entity)) {
        instances.edit().free(tag->value);
        commands.despawn(*entity);
    }
}

void on_agent_life_changed(engine::Trigger<network::events::AgentLifeChanged> changed,
                           engine::Res<map::storage::Map> map, engine::Query<engine::Mut<components::Health>> health) {
    copy_points(*changed, *map, health);
}

void on_agent_mana_changed(engine::Trigger<network::events::AgentManaChanged> changed,
                           engine::Res<map::storage::Map> map, engine::Query<engine::Mut<components::Mana>> mana) {
    copy_points(*changed, *map, mana);
}

void on_agent_speed_updated(engine::Trigger<network::events::AgentSpeedUpdated> updated,
                            engine::Res<map::storage::Map> map, engine::Query<engine::Mut<components::Agent>> agents) {
    // Changes one field of the Agent record and leaves a running step and the queue alone.
    const auto entity = find_agent(*map, updated->agent_id);
    if (!entity) return;
    if (auto agent = agents.get(*entity)) agent->edit().speed = updated->speed;
}

}  // namespace agent::events
