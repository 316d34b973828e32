/*
 * Builds the row of slot cells and keeps its contents in step with the bar. Start-up inserts
 * ActionBarAssets, which the drawing code needs. When the strip's layout changes,
 * update_slot_count respawns the cells if a different number fits, and redraw_slots fills them
 * with icons, cooldown overlays and hotkey labels. Clicks on a cell leave as events carrying its
 * slot index, so this code never carries out an action itself. Item atlas layouts are cached in
 * the shared assets until their sheet is evicted.
 */
#include "src/game_ui/action_bar/bar.hpp"

#include "src/camera/cameras.hpp"
#include "src/core/animation/sprite_animator.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/logging/target.hpp"
#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/game_ui/cooldown.hpp"
#include "src/shared/game_ui/style.hpp"
#include "text_outline/component.hpp"

#include "engine/hierarchy/components.hpp"
#include "engine/render/components.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game_ui::action_bar {

using engine::Entity;
using engine::ui::Val;

namespace {

auto logger() { return logging::target<"game_ui::action_bar::bar">(); }

// A sheet size held as f32: saturating, with negatives and NaN as 0.
std::uint32_t grid_count(float value) {
    // The negated test catches NaN too. Both bounds are needed because converting an out-of-range
    // float to an integer is undefined behaviour in C++.
    if (!(value > 0)) return 0;
    if (value >= static_cast<float>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// Returns a pointer into the book's own list, so it must not be kept beyond a change to the book.
// A missing book, a missing list and an unknown id all give null.
const network::messages::SpellInfo* find_spell(const core::spells::SpellBook* book, std::uint16_t id) {
    if (!book || !book->spells) return nullptr;
    const auto& list = *book->spells;
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.id.value == id; });
    return it == list.end() ? nullptr : &*it;
}

// Absolute positioning keeps the label out of the cell's centring, so it does not push the icon
// aside. It ignores the pointer so that clicks land on the cell beneath.
Entity spawn_hotkey_label(engine::Commands& commands, const player::keyboard::Hotkey& hotkey,
                          const assets::GameUiAssets* ui) {
    engine::ui::Node node;
    node.position_type = engine::ui::PositionType::Absolute;
    node.right = Val::px(1);
    node.top = Val::px(0);
    engine::text::Text text = style::interface_text(cell_hotkey_label(hotkey), ui ? ui->font_bold : engine::text::FontHandle{},
                                                    9.0f, style::kBodyWeight, engine::render::Color::white());
    return commands
        .spawn(engine::ui::UiText{}, node, std::move(text), engine::ui::Pickable::ignore(),
               text_outline::component::TextOutline{1.0f, engine::render::Color::linear(0, 0, 0, 1)})
        .id();
}

void on_cell_click(engine::Trigger<engine::ui::Pointer<engine::ui::Click>> click,
                   engine::Query<const ActionSlotCell&> cells, engine::Commands commands) {
    // Stops the click from bubbling to the cell's ancestors, whichever button was pressed.
    click.propagate(false);
    const ActionSlotCell* cell = cells.get(click.target());
    if (!cell) return;
    switch (click->event.button) {
        case engine::input::MouseButton::Left: commands.trigger(ActionSlotActivated{cell->slot}); break;
        case engine::input::MouseButton::Right:
            commands.trigger(OpenSlotMenu{click->position.x, click->position.y, cell->slot});
            break;
        default: break;
    }
}

}  // namespace

// 36 is a cell plus its gap and 6 the padding of both sides: a width of 400 gives floor(394 / 36)
// = 10 cells, and 41 gives 0. NaN and negative results also become 0, and the upper clamp keeps
// the cast within 16 bits.
std::uint16_t slot_count(float width) {
    const float n = std::floor((width - 6.0f) / 36.0f);
    if (!(n > 0)) return 0;
    return static_cast<std::uint16_t>(std::min(n, 65535.0f));
}

// Modifiers are added in a fixed order, so Ctrl and Shift with a key named "F1" read "CSF1".
std::string cell_hotkey_label(const player::keyboard::Hotkey& hotkey) {
    std::string label;
    if (hotkey.ctrl) label += 'C';
    if (hotkey.shift) label += 'S';
    if (hotkey.alt) label += 'A';
    label += player::keyboard::key_name(hotkey.key).value_or("?");
    return label;
}

// Scans the bindings from action back to key; if several hotkeys share a slot, the first in entry
// order is the one shown.
std::optional<player::keyboard::Hotkey> slot_hotkey(const player::keyboard::Keybinds& binds, std::uint16_t slot) {
    for (const auto& [hotkey, action] : binds.entries())
        if (const auto* bound = std::get_if<player::keyboard::ActionSlot>(&action); bound && bound->slot == slot)
            return hotkey;
    return std::nullopt;
}

std::optional<engine::ui::ImageNode> spell_icon(std::uint16_t icon, const ActionBarAssets& assets) {
    // Rejecting 0 here also keeps the subtraction below from wrapping. Icon numbers start at 1 and
    // atlas indices at 0, so icon 13 becomes index 12, the first of the second row of twelve.
    if (icon < 1 || icon > kSpellIcons) return std::nullopt;
    engine::ui::ImageNode image;
    image.image = assets.spell_icons;
    image.atlas = engine::render::TextureAtlas{assets.spell_icon_layout, static_cast<std::uint32_t>(icon - 1)};
    return image;
}

// Besides looking up the icon, this writes to the assets: it caches a new sheet's atlas layout and
// remembers items already reported as missing. The catalogue pointers may be null, which yields no
// icon.
std::optional<ActionIcon> action_icon(const SlotAction& action, const core::spells::SpellBook* book,
                                      const core::items::ItemConfigs* items,
                                      const core::sprite::Appearances* appearances, ActionBarAssets& assets,
                                      engine::asset::Assets<engine::asset::TextureAtlasLayout>& layouts) {
    if (const auto* spell = std::get_if<SpellAction>(&action)) {
        const auto* info = find_spell(book, spell->id);
        if (!info) return std::nullopt;
        auto image = spell_icon(info->icon, assets);
        if (!image) return std::nullopt;
        return ActionIcon{std::move(*image), std::nullopt};
    }
    const auto& item = std::get<ItemAction>(action);
    const core::items::SharedItemConfig config = items ? items->get(item.item_id) : nullptr;
    if (!config || !appearances) return std::nullopt;
    const auto found = appearances->items.find(item.item_id);
    // An id that is absent and one mapped to a null group count alike. Inserting into the set
    // succeeds once per id, so repeated redraws do not repeat the log line.
    if (found == appearances->items.end() || !found->second) {
        // Drawn as an empty cell; the catalogues disagree, which is worth one line.
        if (assets.reported_missing.insert(item.item_id).second)
            logger()->error("action bar: item {} has no sprite group; its cell stays empty", item.item_id);
        return std::nullopt;
    }
    const core::sprite::SharedSpriteGroup& group = found->second;
    const core::sprite::SheetInfo& sheet = appearances->get_sheet(group->group);
    // Cells whose items share a sheet also share one layout, which is added only the first time
    // that sheet is met.
    auto layout = assets.sheet_layouts.find(sheet.sheet_name);
    if (layout == assets.sheet_layouts.end()) {
        auto handle = layouts.add(engine::asset::TextureAtlasLayout::from_grid(
            {static_cast<float>(grid_count(sheet.sprite_size[0])), static_cast<float>(grid_count(sheet.sprite_size[1]))},
            grid_count(sheet.grid_size[0]), grid_count(sheet.grid_size[1])));
        layout = assets.sheet_layouts.emplace(sheet.sheet_name, std::move(handle)).first;
    }
    using core::items::ItemFlag;
    // Picks the pattern column to draw. The cumulative case comes first, so a 4 by 2 stackable
    // stays at column 0 even if it also has a liquid flag. Liquids use column 1, but only if the
    // pattern is at least two wide; everything else keeps 0.
    std::uint32_t column = 0;
    if (config->has(ItemFlag::Cumulative) && group->pattern_x == 4 && group->pattern_y == 2)
        column = 0;
    else if ((config->has(ItemFlag::LiquidPool) || config->has(ItemFlag::LiquidContainer)) && group->pattern_x >= 2)
        column = 1;
    // The animator serves only to work out the sprite index. Its first sprite is taken and it is
    // then discarded, which is why the icon stands still.
    const core::animation::SpriteAnimator animator(group, column, 0, 0);
    engine::ui::ImageNode image;
    image.image = sheet.texture();
    image.atlas = engine::render::TextureAtlas{layout->second, animator.sprites[0]};
    return ActionIcon{std::move(image), group->group};
}

Entity spawn_icon_node(engine::Commands& commands, const ActionIcon& icon) {
    engine::ui::Node node;
    node.width = Val::px(kIconSize);
    node.height = Val::px(kIconSize);
    // Keeps the icon at full size when the flex layout runs short of room.
    node.flex_shrink = 0;
    auto spawned = commands.spawn(node, icon.image, engine::ui::Pickable::ignore());
    // Only item icons name a sheet group; spell icons come from the atlas loaded at start-up and
    // carry no SheetUser.
    if (icon.sheet_group) spawned.insert(core::sheet_eviction::SheetUser{*icon.sheet_group});
    return spawned.id();
}

void setup_action_bar_assets(engine::Commands commands, engine::ResMut<engine::asset::AssetServer> server,
                             engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts) {
    // 12 columns by 11 rows make the 132 cells that kSpellIcons allows, so the grid and that
    // constant must change together.
    auto layout = layouts.edit().add(engine::asset::TextureAtlasLayout::from_grid({30, 30}, 12, 11));
    auto image = server.bypass_change_detection().load<engine::render::Image>("ui/spells.png");
    commands.insert_resource(ActionBarAssets{std::move(image), std::move(layout), {}, {}});
}

void on_sheet_evicted(engine::Trigger<core::sheet_eviction::SheetEvicted> event,
                      engine::OptResMut<ActionBarAssets> assets) {
    // The assets are optional here, so an eviction before they are inserted is simply ignored.
    if (!assets) return;
    const auto& layouts = (*assets)->sheet_layouts;
    // Looks the sheet up through read access and edits only on a hit, so evicting a sheet the bar
    // never used does not mark the assets as changed. The next item drawn from an erased sheet
    // builds a new layout.
    if (const auto it = layouts.find(event->sheet_name); it != layouts.end()) (*assets).edit().sheet_layouts.erase(it->first);
}

Entity spawn_cell(engine::Commands& commands, std::uint16_t slot) {
    engine::ui::Node node;
    node.width = Val::px(kCellSize);
    node.height = Val::px(kCellSize);
    // One pixel of border on each side of the 34-pixel cell leaves 32, exactly kIconSize.
    node.border = engine::ui::Sides::all(Val::px(1));
    node.align_items = engine::ui::AlignItems::Center;
    node.justify_content = engine::ui::JustifyContent::Center;
    node.flex_shrink = 0;
    return commands
        .spawn(ActionSlotCell{slot}, node, style::sunken_bevel(), engine::ui::BackgroundColor{style::kFieldBackground})
        .observe(&on_cell_click)
        .id();
}

void update_slot_count(
    engine::Query<engine::Entity, const engine::ui::ComputedNode&, engine::With<ActionBarRoot>> roots,
    engine::Query<engine::Entity, engine::With<ActionBarRoot>, engine::Changed<engine::ui::ComputedNode>> changed,
    engine::Query<engine::Entity, engine::With<ActionSlotCell>> cells, engine::ResMut<VisibleSlots> visible,
    engine::Commands commands) {
    const auto root = roots.single();
    // Both queries are needed: one finds the single root, the other tells whether its layout
    // changed.
    if (!root || changed.is_empty()) return;
    const auto& [entity, computed] = *root;
    // The computed size is physical, while slot_count expects logical pixels.
    const std::uint16_t n = slot_count(computed.size.x * computed.inverse_scale_factor);
    // Most small resizes end here, keeping the existing cells and leaving VisibleSlots unmarked.
    if (n == visible->count) return;
    // The whole row is replaced instead of trimmed or extended, so slots always run from 0 to n -
    // 1 in child order. The new cells have no icon or label until redraw_slots runs.
    for (Entity cell : cells) commands.despawn(cell);
    for (std::uint16_t slot = 0; slot < n; ++slot) commands.entity(entity).add_child(spawn_cell(commands, slot));
    visible.edit().count = n;
}

void redraw_slots(engine::Res<ActionBar> bar, engine::Res<player::keyboard::Keybinds> binds,
                  engine::OptRes<core::spells::SpellBook> book, engine::OptRes<core::items::ItemConfigs> items,
                  engine::OptRes<core::sprite::Appearances> appearances, engine::OptRes<assets::GameUiAssets> ui,
                  engine::ResMut<ActionBarAssets> assets,
                  engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts,
                  engine::Query<engine::Entity, const ActionSlotCell&, const engine::Children*> cells,
                  engine::Commands commands) {
    for (auto [cell, slot, present] : cells) {
        // A cell without children, such as a newly spawned one, has no Children component, hence
        // the null test. Old contents are dropped completely, so nothing of an earlier action can
        // linger.
        if (present)
            for (Entity child : *present) commands.despawn(child);
        // Collects the new contents as icon, overlay and label, and attaches them in that order at
        // the end.
        std::vector<Entity> children;
        const auto action = bar->slots.find(slot.slot);
        if (action != bar->slots.end()) {
            // action_icon may fill its caches during a redraw; bypassing change detection keeps
            // that bookkeeping from counting as a change to either resource.
            if (auto icon = action_icon(action->second, book.get(), items.get(), appearances.get(),
                                        assets.bypass_change_detection(), layouts.bypass_change_detection())) {
                children.push_back(spawn_icon_node(commands, *icon));
                commands.entity(cell).insert(style::raised_bevel());
            } else {
                // Emptied, or no longer drawable: back to the empty look.
                commands.entity(cell).insert(style::sunken_bevel());
            }
            // Independent of the icon: a known spell whose icon number is out of range still gets
            // its cooldown overlay. An unknown spell gets neither.
            if (const auto* spell = std::get_if<SpellAction>(&action->second)) {
                if (const auto* info = find_spell(book.get(), spell->id)) {
                    // The key combines the spell's group and id, so it comes from the book's entry
                    // and not from the slot, which stores only the id.
                    const auto key = cooldown::encode_key(core::spells::CooldownKey::of_spell(info->group, info->id));
                    children.push_back(cooldown::spawn_cooldown_overlay(commands, key, ui.get()));
                }
            }
        } else {
            commands.entity(cell).insert(style::sunken_bevel());
        }
        // Outside the action branch, so empty slots show their hotkey as well.
        if (const auto hotkey = slot_hotkey(*binds, slot.slot))
            children.push_back(spawn_hotkey_label(commands, *hotkey, ui.get()));
        for (Entity child : children) commands.entity(cell).add_child(child);
    }
}

}  // namespace game_ui::action_bar
