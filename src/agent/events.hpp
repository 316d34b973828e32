#pragma once
// The server's creature messages: creatures come into view (SpawnAgent),
// step (MoveAgent), leave (RemoveAgent), and their health, mana and speed
// change. Each finds its creature only through the Map's table from id to
// entity; an id without an entry is ignored.
#include "src/shared/agent/components.hpp"
#include "src/agent/instancing.hpp"
#include "src/agent/movement.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/game_ui/assets.hpp"
#include "src/map/floors.hpp"
#include "src/map/storage.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/render/components.hpp"

namespace agent::events {

// A creature of the same id is replaced (its slot freed, its tree despawned,
// its id taken off the map) and the new one built, recorded in the Map,
// given its StackIndex and hung under its floor. An outfit the catalogue
// lacks raises ClientOutdated (the old creature is gone all the same). A
// spawn with the player's own id rebuilds the player's creature as the
// player's: Player marker and mana kept, no queue, no floor parent. A
// position on no floor is dropped with a warning.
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
                    engine::Commands commands);

// A busy creature with a queue queues the step; an idle one is snapped to
// the step's start when it stands elsewhere and starts it. A creature
// without a queue (the player's) that is stepping drops it.
void on_move_agent(engine::Trigger<network::events::MoveAgent> move, engine::Res<map::storage::Map> map,
                   engine::Query<const map::position::Position&, const movement::Moving*,
                                 engine::Opt<engine::Mut<movement::MoveQueue>>, engine::With<components::Agent>>
                       agents,
                   engine::Commands commands);

// Takes the creature off the map, frees its slot and despawns its tree.
void on_remove_agent(engine::Trigger<network::events::RemoveAgent> remove,
                     engine::ResMut<instancing::AgentInstances> instances, engine::ResMut<map::storage::Map> map,
                     engine::Query<const engine::render::MeshTag&, engine::With<components::Agent>> tags,
                     engine::Commands commands);

// Copy current and max into the creature's Health or Mana (marked changed
// even when equal); a creature without the component ignores them.
void on_agent_life_changed(engine::Trigger<network::events::AgentLifeChanged> changed,
                           engine::Res<map::storage::Map> map, engine::Query<engine::Mut<components::Health>> health);
void on_agent_mana_changed(engine::Trigger<network::events::AgentManaChanged> changed,
                           engine::Res<map::storage::Map> map, engine::Query<engine::Mut<components::Mana>> mana);

// The new speed applies from the next step.
void on_agent_speed_updated(engine::Trigger<network::events::AgentSpeedUpdated> updated,
                            engine::Res<map::storage::Map> map, engine::Query<engine::Mut<components::Agent>> agents);

}  // namespace agent::events
