#pragma once
// The inventory window: the player's ten equipment slots in three columns,
// with the soul and capacity read-outs under the side columns, fixed in the
// right panel's dock from entering the game until it is left.
//
//   window (UIWindow, Index 0; 180 × 170, raised, no title bar)
//   └── content (UiWindowRef): row of three columns, bottom-packed
//       ├── Amulet, LeftHand, Ring, soul box
//       ├── Head, Chest, Legs, Feet
//       └── Backpack, RightHand, Trinket, capacity box
//
// A slot (36 × 36, sunken) holds either its placeholder picture, or the dark
// tiled background followed by the item's icon. Only `update_inventory_ui`
// switches between the two, and only for slots whose item changed, so an
// unchanged icon keeps its animation. A read-out box's children are the
// background, the label and the value text, in this order.
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/game_ui/assets.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/items/ui_item.hpp"
#include "src/network/messages/value_types.hpp"
#include "src/shared/player/components.hpp"
#include "src/shared/player/hover_state.hpp"
#include "src/shared/player/mode.hpp"

#include "engine/asset/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/error/expected.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace items::inventory {

using network::messages::InventorySlot;

// On a slot node: the equipment slot it shows, for its whole life.
struct InventorySlotUi {
    InventorySlot slot = InventorySlot::Head;
};
// The capacity box and the soul box (which always reads "0").
struct CapDisplay {};
struct SoulDisplay {};

inline constexpr float kSlotSize = 36;
inline constexpr float kWindowWidth = 180;
inline constexpr float kWindowHeight = 170;

// The three columns, top to bottom; BothHands has no slot of its own.
inline constexpr std::array<InventorySlot, 3> kLeftColumn{InventorySlot::Amulet, InventorySlot::LeftHand,
                                                          InventorySlot::Ring};
inline constexpr std::array<InventorySlot, 4> kMiddleColumn{InventorySlot::Head, InventorySlot::Chest,
                                                            InventorySlot::Legs, InventorySlot::Feet};
inline constexpr std::array<InventorySlot, 3> kRightColumn{InventorySlot::Backpack, InventorySlot::RightHand,
                                                           InventorySlot::Trinket};

// The picture an empty slot shows: its own, or the dark background for the
// Trinket (and any slot without one).
game_ui::assets::ImageHandle placeholder_image(const game_ui::assets::GameUiAssets& assets, InventorySlot slot);

// The capacity read-out: whole units, truncated ("123" for 12345).
std::string capacity_text(std::uint32_t hundredths);

// Whether two items look the same in a slot: equal data, and one catalogue
// entry or entries of one id.
bool same_item(const core::items::TileItem& a, const core::items::TileItem& b);

// Outline of a slot hovered while an item drag is under way.
inline const engine::render::Color kDropOutline = engine::render::Color::srgb(0.8f, 0.8f, 0.8f);

// On entering the game, after the interface: builds the window in the right
// panel's dock with the slots showing what PlayerInventory holds. Without
// exactly one such dock it fails with the query's error and builds nothing.
// Nothing either before the player is described (no PlayerInventory).
engine::Result spawn_inventory_ui(
    engine::Query<engine::Entity, const game_ui::window::UIWindowDock&,
                  engine::With<game_ui::window::RightPanelDock>>
        docks,
    engine::Res<game_ui::assets::GameUiAssets> assets, engine::OptRes<player::components::PlayerInventory> inventory,
    engine::OptRes<core::sprite::Appearances> appearances,
    engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts, engine::Commands commands);

// Queues a slot node under `column`: `icon` (when given) on the dark tiled
// background, else the placeholder, and the hover observers.
engine::Entity spawn_inventory_slot(engine::Commands& commands, engine::Entity column, InventorySlot slot,
                                    const game_ui::assets::ImageHandle& placeholder,
                                    const game_ui::assets::ImageHandle& background, std::optional<engine::Entity> icon);

// Update stage, in game, when PlayerInventory changed: rebuilds each slot
// whose item differs from the icon it shows.
void update_inventory_ui(
    engine::OptRes<player::components::PlayerInventory> inventory, engine::Res<game_ui::assets::GameUiAssets> assets,
    engine::OptRes<core::sprite::Appearances> appearances,
    engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts,
    engine::Query<engine::Entity, const InventorySlotUi&, const engine::Children*> slots,
    engine::Query<const ui_item::UiItem&> icons, engine::Commands commands);

// Update stage, in game, when PlayerInventory changed: the capacity box's
// value text (its third child) shows the capacity.
void update_capacity(engine::OptRes<player::components::PlayerInventory> inventory,
                     engine::Query<const engine::Children&, engine::With<CapDisplay>> boxes,
                     engine::Query<engine::Mut<engine::text::Text>> texts);

// Pointer over a slot: the hover state learns the slot; during a drag that
// has moved, the slot is outlined as a drop target.
void on_enter_slot(engine::Trigger<engine::ui::Pointer<engine::ui::Over>> over,
                   engine::Res<player::interaction::mode::InteractionMode> mode,
                   engine::ResMut<player::interaction::hover::MouseHoverState> hover,
                   engine::Query<const InventorySlotUi&> slots, engine::Commands commands);
// Pointer out: the outline goes and the hover state forgets the slot.
void on_leave_slot(engine::Trigger<engine::ui::Pointer<engine::ui::Out>> out,
                   engine::ResMut<player::interaction::hover::MouseHoverState> hover, engine::Commands commands);

}  // namespace items::inventory
