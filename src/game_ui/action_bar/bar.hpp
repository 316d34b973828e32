#pragma once
// The bar's cells: as many 34 px cells as fit the width of the strip marked
// ActionBarRoot, each showing its slot's icon (a spell cut from the atlas
// "ui/spells.png", or an item's sprite from its sheet), a cooldown sweep for
// a known spell and the slot's hotkey in its top right corner. A primary
// click uses the slot, a secondary click opens the slot menu.
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/game_ui/action_bar/state.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/player/hotkey.hpp"
#include "src/player/keyboard.hpp"
#include "src/shared/core/item_config.hpp"

#include "engine/asset/asset_server.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/types.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/components.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>

namespace game_ui::action_bar {

// The strip between the chat divider and the chat.
struct ActionBarRoot {};

// How many cells fit the bar; 0 at start and after a session.
struct VisibleSlots {
    std::uint16_t count = 0;
    friend bool operator==(const VisibleSlots&, const VisibleSlots&) = default;
};

// On each cell: the slot it shows (its index in the row).
struct ActionSlotCell {
    std::uint16_t slot = 0;
};

// The spell-icon atlas and one atlas layout per item sheet a cell has
// shown (dropped when the sheet is evicted). Inserted at start-up.
struct ActionBarAssets {
    engine::asset::Handle<engine::render::Image> spell_icons;
    engine::asset::Handle<engine::asset::TextureAtlasLayout> spell_icon_layout;
    std::map<std::string, engine::asset::Handle<engine::asset::TextureAtlasLayout>, std::less<>> sheet_layouts;
    // Item ids without a sprite group, reported once each.
    std::unordered_set<std::uint16_t> reported_missing;
};

inline constexpr float kCellSize = 34;
inline constexpr float kIconSize = 32;
inline constexpr std::uint16_t kSpellIcons = 132;

// The cells that fit a bar `width` logical pixels wide: 34 px each with 2 px
// between, inside 3 px of padding; 0 for a bar narrower than one cell.
std::uint16_t slot_count(float width);

// The label of a slot's hotkey: "C", "S", "A" for the modifiers held, then
// the key's name, or "?" for a key without one.
std::string cell_hotkey_label(const player::keyboard::Hotkey& hotkey);

// The hotkey bound to a slot, if any.
std::optional<player::keyboard::Hotkey> slot_hotkey(const player::keyboard::Keybinds& binds, std::uint16_t slot);

// A spell's icon (1 to 132, row by row), or none for another number.
std::optional<engine::ui::ImageNode> spell_icon(std::uint16_t icon, const ActionBarAssets& assets);

struct ActionIcon {
    engine::ui::ImageNode image;
    std::optional<std::string> sheet_group;  // for SheetUser, when cut from a sprite sheet
};

// The icon of a slot action: a known spell's icon, or a catalogue item's
// still sprite. None for an unknown spell or item, or an item without a
// sprite group (logged once per id).
std::optional<ActionIcon> action_icon(const SlotAction& action, const core::spells::SpellBook* book,
                                      const core::items::ItemConfigs* items,
                                      const core::sprite::Appearances* appearances, ActionBarAssets& assets,
                                      engine::asset::Assets<engine::asset::TextureAtlasLayout>& layouts);

// Spawns the icon node (32 × 32, not pickable) for `icon`.
engine::Entity spawn_icon_node(engine::Commands& commands, const ActionIcon& icon);

void setup_action_bar_assets(engine::Commands commands, engine::ResMut<engine::asset::AssetServer> server,
                             engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts);

void on_sheet_evicted(engine::Trigger<core::sheet_eviction::SheetEvicted> event,
                      engine::OptResMut<ActionBarAssets> assets);

// Spawns one cell for `slot` with its click observer.
engine::Entity spawn_cell(engine::Commands& commands, std::uint16_t slot);

// When the root's layout changed: respawns the cells when their count changes.
void update_slot_count(
    engine::Query<engine::Entity, const engine::ui::ComputedNode&, engine::With<ActionBarRoot>> roots,
    engine::Query<engine::Entity, engine::With<ActionBarRoot>, engine::Changed<engine::ui::ComputedNode>> changed,
    engine::Query<engine::Entity, engine::With<ActionSlotCell>> cells, engine::ResMut<VisibleSlots> visible,
    engine::Commands commands);

// Rebuilds every cell's icon, cooldown overlay and hotkey label.
void redraw_slots(engine::Res<ActionBar> bar, engine::Res<player::keyboard::Keybinds> binds,
                  engine::OptRes<core::spells::SpellBook> book, engine::OptRes<core::items::ItemConfigs> items,
                  engine::OptRes<core::sprite::Appearances> appearances, engine::OptRes<assets::GameUiAssets> ui,
                  engine::ResMut<ActionBarAssets> assets,
                  engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts,
                  engine::Query<engine::Entity, const ActionSlotCell&, const engine::Children*> cells,
                  engine::Commands commands);

}  // namespace game_ui::action_bar
