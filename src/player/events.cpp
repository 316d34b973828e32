/*
 * Brings the player into the game and keeps the equipment current. The server's description is
 * checked in full before a creature is built; the Player component then put on it is what lets
 * check_game_ready switch to InGame. Slot and capacity updates edit the PlayerInventory resource
 * that the spawn inserts last. An item or outfit missing from the catalogues raises ClientOutdated
 * instead of being shown wrongly.
 */
#include "src/player/events.hpp"

#include "src/agent/movement.hpp"
#include "src/logging/target.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/map/tile_agents.hpp"

#include "engine/state/state.hpp"

#include <array>
#include <memory>
#include <utility>

namespace player::events {

namespace {

auto logger() { return logging::target<"player::events">(); }

using network::messages::InventorySlot;

}  // namespace

void spawn_player(engine::Trigger<network::events::SpawnPlayer> event,
                  engine::ResMut<agent::instancing::LoadedMaterials> loaded,
                  engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials,
                  engine::ResMut<engine::asset::Assets<engine::render::Mesh>> meshes,
                  engine::ResMut<agent::instancing::AgentInstances> instances, engine::ResMut<map::storage::Map> map,
                  engine::OptRes<game_ui::assets::GameUiAssets> ui_assets,
                  engine::Res<core::sprite::Appearances> appearances, engine::Res<core::items::ItemConfigs> configs,
                  engine::OptRes<core::instances::MaterialShader<agent::material::AgentMaterial>> shader,
                  engine::Query<engine::Entity, engine::With<components::Player>> players, engine::Commands commands) {
    const network::events::SpawnPlayer& s = *event;
    // One Player component is the rule here; without this test a repeated description would build
    // a second creature and replace the inventory.
    if (players.begin() != players.end()) {
        logger()->warn("a second description of the player ({}) while one is in game; ignored", s.agent_id.value);
        return;
    }
    if (!map::position::has_valid_floor(s.position)) {
        logger()->error("the player appears at {}, which lies on no floor; dropped",
                        map::position::tile_form(s.position));
        return;
    }

    // The equipment first, so that an unknown item leaves no creature.
    const std::array<std::pair<const std::optional<network::messages::ItemId>*, InventorySlot>, 10> worn{{
        {&s.inventory_head, InventorySlot::Head},
        {&s.inventory_amulet, InventorySlot::Amulet},
        {&s.inventory_backpack, InventorySlot::Backpack},
        {&s.inventory_chest, InventorySlot::Chest},
        {&s.inventory_right_hand, InventorySlot::RightHand},
        {&s.inventory_left_hand, InventorySlot::LeftHand},
        {&s.inventory_legs, InventorySlot::Legs},
        {&s.inventory_feet, InventorySlot::Feet},
        {&s.inventory_ring, InventorySlot::Ring},
        {&s.inventory_trinket, InventorySlot::Trinket},
    }};
    // Kept as a local until the creature exists, so an early return leaves no inventory behind.
    components::PlayerInventory inventory{{}, s.capacity};
    for (const auto& [id, slot] : worn) {
        // An empty slot gets no entry, which matches on_slot_update erasing the entry when an item
        // is taken off.
        if (!*id) continue;
        core::items::SharedItemConfig config = configs->get((*id)->value);
        if (!config) {
            logger()->error("the player wears item {}, which the catalogue lacks; the client is outdated",
                            (*id)->value);
            commands.trigger(network::events::ClientOutdated{});
            return;
        }
        // The item is shared as const: an update replaces the pointer in the slot and does not
        // alter an item that others may still hold.
        inventory.slots[slot] = std::make_shared<const core::items::TileItem>(core::items::TileItem{std::move(config), 1});
    }

    // The map is opened for editing only once all worn items have been found, so a refused
    // description does not touch it.
    map::storage::Map& m = map.edit();
    // Empty handles stand in when the interface assets or the agent shader are absent, so the
    // player can be spawned without them. They are declared ahead of the context and so outlive
    // it.
    const engine::asset::Handle<engine::asset::FontAsset> no_font;
    const engine::asset::Handle<engine::asset::Shader> no_shader;
    agent::instancing::SpawnContext context{commands,
                                            loaded.edit(),
                                            materials.edit(),
                                            meshes.edit(),
                                            instances.edit(),
                                            ui_assets ? ui_assets->font : no_font,
                                            *appearances,
                                            m,
                                            shader ? shader->shader : no_shader};
    // The general description is filled in first; kind, health and mana are then overwritten with
    // the player's own values and must stay after this call.
    agent::instancing::AgentSpawn what = agent::instancing::agent_spawn_of(s);
    what.kind = network::messages::AgentKind::Player;
    what.health = agent::components::Health{s.health.current, s.health.max};
    what.mana = agent::components::Mana{s.mana.current, s.mana.max};
    const auto created = agent::instancing::spawn_agent_entity(context, std::move(what));
    // No entity came back, so the inventory built above is simply discarded and the map gets no
    // entry.
    if (!created) {
        logger()->error("the player wears outfit {}, which the catalogue lacks; the client is outdated",
                        s.outfit.id.value);
        commands.trigger(network::events::ClientOutdated{});
        return;
    }
    // Written straight to the map, whereas the component changes below are queued as commands.
    m.set_agent_entity(s.agent_id, *created);
    commands.entity(*created)
        .insert(map::tile_agents::StackIndex{0}, components::Player{s.agent_id})
        .remove<agent::movement::MoveQueue>();
    // Inserted only on full success; on_slot_update and on_capacity_update work on this resource.
    commands.insert_resource(std::move(inventory));
}

void on_slot_update(engine::Trigger<network::events::IventorySlotUpdated> event,
                    engine::ResMut<components::PlayerInventory> inventory,
                    engine::Res<core::items::ItemConfigs> configs, engine::Commands commands) {
    // An update without an item means the slot is now empty.
    if (!event->item_id) {
        inventory.edit().slots.erase(event->slot);
        return;
    }
    core::items::SharedItemConfig config = configs->get(event->item_id->value);
    // The slot keeps its earlier item when the new one is unknown.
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
    // The component arrives only through a successful spawn_player, so a refused description
    // leaves the state unchanged.
    if (players.begin() != players.end()) commands.set_state(core::GameState::InGame);
}

}  // namespace player::events
