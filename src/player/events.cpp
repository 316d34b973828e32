#include "src/player/events.hpp"

#include "src/core/game_state.hpp"

#include "engine/state/state.hpp"

#include <memory>

namespace player::events {

void on_slot_update(engine::Trigger<network::events::IventorySlotUpdated> event,
                    engine::ResMut<components::PlayerInventory> inventory,
                    engine::Res<core::items::ItemConfigs> configs, engine::Commands commands) {
    if (!event->item_id) {
        inventory.edit().slots.erase(event->slot);
        return;
    }
    core::items::SharedItemConfig config = configs->get(event->item_id->value);
    if (!config) {
        commands.trigger(network::events::ClientOutdated{});
        return;
    }
    inventory.edit().slots[event->slot] =
        std::make_shared<const core::items::TileItem>(core::items::TileItem{std::move(config), 1});
}

void on_capacity_update(engine::Trigger<network::events::PlayerCapacityUpdated> event,
                        engine::ResMut<components::PlayerInventory> inventory) {
    inventory.edit().capacity = event->capacity;
}

void check_game_ready(engine::Query<engine::Entity, engine::With<components::Player>> players,
                      engine::Commands commands) {
    if (players.begin() != players.end()) commands.set_state(core::GameState::InGame);
}

}  // namespace player::events
