#pragma once
// The player's arrival and equipment: the player's creature entering the
// game, and equipment and capacity updates.
#include "src/agent/instancing.hpp"
#include "src/agent/material/agent_material.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/game_ui/assets.hpp"
#include "src/map/storage.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"

#include "engine/ecs/ecs.hpp"

namespace player::events {

// The player's description: the equipment is looked up first, then the
// creature is built by the creature spawner (kind Player, stack 0, real
// health and mana), recorded in the Map at once, marked Player, freed of the
// queue other creatures step by (the player walks by prediction) and
// PlayerInventory is inserted. An item or outfit the catalogues lack raises
// ClientOutdated and leaves nothing behind. A second description while a
// player exists is ignored with a warning; one on no floor is dropped.
void spawn_player(engine::Trigger<network::events::SpawnPlayer> event,
                  engine::ResMut<agent::instancing::LoadedMaterials> loaded,
                  engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials,
                  engine::ResMut<engine::asset::Assets<engine::render::Mesh>> meshes,
                  engine::ResMut<agent::instancing::AgentInstances> instances, engine::ResMut<map::storage::Map> map,
                  engine::OptRes<game_ui::assets::GameUiAssets> ui_assets,
                  engine::Res<core::sprite::Appearances> appearances, engine::Res<core::items::ItemConfigs> configs,
                  engine::OptRes<core::instances::MaterialShader<agent::material::AgentMaterial>> shader,
                  engine::Query<engine::Entity, engine::With<components::Player>> players, engine::Commands commands);

void on_slot_update(engine::Trigger<network::events::IventorySlotUpdated> event,
                    engine::ResMut<components::PlayerInventory> inventory,
                    engine::Res<core::items::ItemConfigs> configs, engine::Commands commands);
void on_capacity_update(engine::Trigger<network::events::PlayerCapacityUpdated> event,
                        engine::ResMut<components::PlayerInventory> inventory);
// While connecting: the game begins once the player's creature exists.
void check_game_ready(engine::Query<engine::Entity, engine::With<components::Player>> players,
                      engine::Commands commands);

}  // namespace player::events
