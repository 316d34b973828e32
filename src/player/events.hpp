#pragma once
// The player's arrival and equipment: the player's creature entering the
// game, and equipment and capacity updates.
#include "src/core/items/item_config.hpp"
#include "src/network/events/events.hpp"
#include "src/player/components.hpp"

#include "engine/ecs/ecs.hpp"

namespace player::events {

void on_slot_update(engine::Trigger<network::events::IventorySlotUpdated> event,
                    engine::ResMut<components::PlayerInventory> inventory,
                    engine::Res<core::items::ItemConfigs> configs, engine::Commands commands);
void on_capacity_update(engine::Trigger<network::events::PlayerCapacityUpdated> event,
                        engine::ResMut<components::PlayerInventory> inventory);
// While connecting: the game begins once the player's creature exists.
void check_game_ready(engine::Query<engine::Entity, engine::With<components::Player>> players,
                      engine::Commands commands);

}  // namespace player::events
