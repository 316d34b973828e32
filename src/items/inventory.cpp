/*
 * Builds the equipment window on entering the game and then keeps it in step with PlayerInventory.
 * spawn_inventory_ui lays out the columns and gives each slot its InventorySlotUi and hover
 * observers; the update functions later find those nodes by component and act only when the
 * resource has changed. The icon's UiItem serves as the record of what a slot shows, so no
 * separate copy is kept. The order of children matters: backgrounds come first, and
 * update_capacity counts on the value text being third.
 */
#include "src/items/inventory.hpp"

#include "src/camera/cameras.hpp"
#include "src/shared/game_ui/style.hpp"
#include "src/shared/game_ui/docked_window.hpp"
#include "src/shared/game_ui/window_ids.hpp"

#include "engine/render/components.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

#include <fmt/format.h>

namespace items::inventory {

using engine::Entity;
using engine::ui::Node;
using engine::ui::Val;
namespace style = game_ui::style;
namespace window = game_ui::window;

namespace {

// The dark background tiled behind an item, out of the flow.
Entity spawn_slot_background(engine::Commands& commands, const game_ui::assets::ImageHandle& background) {
    Node n = style::fill_parent();
    // Absolute keeps this full-size node from competing for space with the icon or texts in the
    // parent's flex column.
    n.position_type = engine::ui::PositionType::Absolute;
    return commands.spawn(n, style::tiled(background)).id();
}

Entity spawn_placeholder(engine::Commands& commands, const game_ui::assets::ImageHandle& image) {
    engine::ui::ImageNode shown;
    shown.image = image;
    return commands.spawn(style::fill_parent(), std::move(shown)).id();
}

Entity spawn_column(engine::Commands& commands) {
    Node n;
    n.height = Val::percent(100);
    n.flex_direction = engine::ui::FlexDirection::Column;
    n.row_gap = Val::px(4);
    // Packing to the bottom lines up the lower edges: four slots take 4 × 36 + 3 × 4 = 156 pixels,
    // three slots and a read-out 3 × 36 + 20 + 3 × 4 = 140, so the side columns start 16 lower.
    n.justify_content = engine::ui::JustifyContent::End;
    return commands.spawn(n).id();
}

// A read-out box: background, label, value, in this order.
Entity spawn_readout(engine::Commands& commands, const game_ui::assets::GameUiAssets& assets, const char* label,
                     std::string value) {
    Node n;
    n.width = Val::percent(100);
    n.height = Val::px(20);
    n.border = engine::ui::Sides::all(Val::px(1));
    n.flex_direction = engine::ui::FlexDirection::Column;
    n.justify_content = engine::ui::JustifyContent::Center;
    const auto text = [&](std::string s, float size, std::uint16_t weight) {
        engine::text::TextLayoutSettings centred;
        centred.justify = engine::text::Justify::Center;
        return commands
            .spawn(engine::ui::UiText{},
                   style::interface_text(std::move(s), assets.font_bold, size, weight, style::kTextGrey), centred)
            .id();
    };
    const Entity box = commands.spawn(n, style::sunken_bevel()).id();
    // update_capacity reads the value as child 2, so a child added before it would make the wrong
    // text change.
    commands.entity(box)
        .add_child(spawn_slot_background(commands, assets.background_dark))
        .add_child(text(label, 6, 400))
        .add_child(text(std::move(value), 9, 700));
    return box;
}

// Expects a non-null item and a slot whose old children are gone, since it only appends. The icon
// is made a direct child because update_inventory_ui searches no deeper for its UiItem.
void fill_with_item(engine::Commands& commands, Entity slot, const core::items::SharedTileItem& item,
                    const game_ui::assets::GameUiAssets& assets, const core::sprite::Appearances& appearances,
                    engine::asset::Assets<engine::asset::TextureAtlasLayout>& layouts) {
    commands.entity(slot)
        .add_child(spawn_slot_background(commands, assets.background_dark))
        .add_child(ui_item::spawn_item_icon(commands, item, appearances, layouts, assets.font_bold));
}

}  // namespace

game_ui::assets::ImageHandle placeholder_image(const game_ui::assets::GameUiAssets& assets, InventorySlot slot) {
    const auto& empty = assets.empty_slots;
    switch (slot) {
        case InventorySlot::Head: return empty.helmet;
        case InventorySlot::Amulet: return empty.amulet;
        case InventorySlot::Chest: return empty.armor;
        case InventorySlot::Backpack: return empty.bag;
        case InventorySlot::LeftHand: return empty.weapon_left;
        case InventorySlot::RightHand: return empty.weapon_right;
        case InventorySlot::Ring: return empty.ring;
        case InventorySlot::Legs: return empty.legs;
        case InventorySlot::Feet: return empty.boots;
        // This branch also takes any slot value added later, so a forgotten picture shows as plain
        // background and not as a compiler warning.
        default: return assets.background_dark;
    }
}

std::string capacity_text(std::uint32_t hundredths) { return fmt::format("{}", hundredths / 100); }

// Decides whether an icon may stay. The data byte counts, so a stack going from 5 to 6 is a
// different item and gets a new icon.
bool same_item(const core::items::TileItem& a, const core::items::TileItem& b) {
    if (a.data != b.data) return false;
    // This also accepts two null configs; past it at most one is null, which the next line tests
    // before reading an id.
    if (a.config == b.config) return true;
    return a.config && b.config && a.config->id == b.config->id;
}

Entity spawn_inventory_slot(engine::Commands& commands, Entity column, InventorySlot slot,
                            const game_ui::assets::ImageHandle& placeholder,
                            const game_ui::assets::ImageHandle& background, std::optional<Entity> icon) {
    Node n;
    n.width = Val::px(kSlotSize);
    n.height = Val::px(kSlotSize);
    n.border = engine::ui::Sides::all(Val::px(1));
    n.flex_direction = engine::ui::FlexDirection::Column;
    n.align_content = engine::ui::AlignContent::Center;
    n.justify_content = engine::ui::JustifyContent::Center;
    const Entity e = commands.spawn(InventorySlotUi{slot}, n, style::sunken_bevel()).id();
    if (icon)
        commands.entity(e).add_child(spawn_slot_background(commands, background)).add_child(*icon);
    else
        commands.entity(e).add_child(spawn_placeholder(commands, placeholder));
    // The observers sit on the slot itself, and update_inventory_ui despawns only its children, so
    // hovering keeps working after a rebuild.
    commands.entity(e).observe(&on_enter_slot).observe(&on_leave_slot);
    commands.entity(column).add_child(e);
    return e;
}

engine::Result spawn_inventory_ui(
    engine::Query<Entity, const window::UIWindowDock&, engine::With<window::RightPanelDock>> docks,
    engine::Res<game_ui::assets::GameUiAssets> assets, engine::OptRes<player::components::PlayerInventory> inventory,
    engine::OptRes<core::sprite::Appearances> appearances,
    engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts, engine::Commands commands) {
    // A missing inventory is a normal outcome, not a failure. This check and the dock check come
    // before the first spawn, so an early return leaves no stray nodes.
    if (!inventory) return {};
    const auto dock = docks.single();
    if (!dock) return engine::Error{"the inventory window needs exactly one right panel dock"};
    const auto [dock_entity, dock_id] = *dock;
    const window::WindowId id = window::next_window_id();

    // The icons first, in column order, as the slots are built.
    const auto icon_for = [&](InventorySlot slot) -> std::optional<Entity> {
        // No entry, a null item or absent sprite catalogues all give no icon, and the slot then
        // gets its placeholder.
        const auto worn = inventory->slots.find(slot);
        if (worn == inventory->slots.end() || !worn->second || !appearances) return std::nullopt;
        return ui_item::spawn_item_icon(commands, worn->second, *appearances, layouts.edit(), assets->font_bold);
    };

    Node content_node = style::fill_parent();
    content_node.padding = engine::ui::Sides::all(Val::px(5));
    content_node.column_gap = Val::px(4);
    content_node.flex_direction = engine::ui::FlexDirection::Row;
    content_node.justify_content = engine::ui::JustifyContent::Center;
    const Entity content = commands.spawn(content_node).id();

    // Generic because the middle array holds four slots and the side arrays three, which makes
    // them different types.
    const auto column_of = [&](const auto& slots) {
        const Entity column = spawn_column(commands);
        for (const InventorySlot slot : slots)
            spawn_inventory_slot(commands, column, slot, placeholder_image(*assets, slot), assets->background_dark,
                                 icon_for(slot));
        commands.entity(content).add_child(column);
        return column;
    };
    const Entity left = column_of(kLeftColumn);
    commands.entity(left).add_child(spawn_readout(commands, *assets, "Soul:", "0"));
    column_of(kMiddleColumn);
    const Entity right = column_of(kRightColumn);
    const Entity cap = spawn_readout(commands, *assets, "Cap:", capacity_text(inventory->capacity));
    // update_capacity searches by this marker and expects a single match, so it belongs on this
    // box alone.
    commands.entity(cap).insert(CapDisplay{});
    commands.entity(right).add_child(cap);
    commands.entity(content).insert(window::UiWindowRef{id});

    const Entity root = window::spawn_docked_window_root(commands, id, dock_id.id, kWindowWidth, kWindowHeight);
    commands.entity(root).add_child(content);
    commands.entity(dock_entity).add_child(root);
    return {};
}

void update_inventory_ui(engine::OptRes<player::components::PlayerInventory> inventory,
                         engine::Res<game_ui::assets::GameUiAssets> assets,
                         engine::OptRes<core::sprite::Appearances> appearances,
                         engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts,
                         engine::Query<Entity, const InventorySlotUi&, const engine::Children*> slots,
                         engine::Query<const ui_item::UiItem&> icons, engine::Commands commands) {
    if (!inventory || !inventory.is_changed()) return;
    for (auto [slot, ui, children] : slots) {
        const auto worn = inventory->slots.find(ui.slot);
        const core::items::SharedTileItem item =
            worn != inventory->slots.end() ? worn->second : core::items::SharedTileItem{};
        // Stays null when no child has a UiItem, which is how a placeholder is recognised. The
        // loop stops at the first hit so that a later child cannot overwrite it with null.
        const ui_item::UiItem* shown = nullptr;
        if (children)
            for (const Entity child : *children)
                if ((shown = icons.get(child))) break;
        if (item && shown && shown->item && same_item(*item, *shown->item)) continue;
        if (!item && !shown) continue;
        // The old children must go, or the new picture would be added beside them; the slot entity
        // itself stays.
        if (children)
            for (const Entity child : *children) commands.despawn(child);
        // An item without loaded catalogues falls to the placeholder; as that has no UiItem, the
        // slot is tried again at the next inventory change.
        if (item && appearances)
            fill_with_item(commands, slot, item, *assets, *appearances, layouts.edit());
        else
            commands.entity(slot).add_child(spawn_placeholder(commands, placeholder_image(*assets, ui.slot)));
    }
}

void update_capacity(engine::OptRes<player::components::PlayerInventory> inventory,
                     engine::Query<const engine::Children&, engine::With<CapDisplay>> boxes,
                     engine::Query<engine::Mut<engine::text::Text>> texts) {
    if (!inventory || !inventory.is_changed()) return;
    // Null unless exactly one capacity box exists, for example before the window is built.
    const engine::Children* children = boxes.single();
    if (!children || children->size() < 3) return;
    auto text = texts.get((*children)[2]);
    if (!text || text->get().sections.empty()) return;
    const std::string value = capacity_text(inventory->capacity);
    // Comparing first means that a change hidden by truncation, such as 12345 to 12399, leaves the
    // text untouched.
    if (text->get().sections[0].text != value) text->edit().sections[0].text = value;
}

void on_enter_slot(engine::Trigger<engine::ui::Pointer<engine::ui::Over>> over,
                   engine::Res<player::interaction::mode::InteractionMode> mode,
                   engine::ResMut<player::interaction::hover::MouseHoverState> hover,
                   engine::Query<const InventorySlotUi&> slots, engine::Commands commands) {
    const InventorySlotUi* slot = slots.get(over.target());
    if (!slot) return;
    const auto* dragging = std::get_if<player::interaction::mode::Dragging>(&mode->state);
    // A drag that has not moved yet draws no outline, so a plain press on a slot does not look
    // like a drop.
    if (dragging && dragging->moved)
        commands.entity(over.target()).insert(engine::ui::Outline{1, 0, kDropOutline});
    // The slot is recorded with or without a drag, and the state is edited only when the slot
    // differs.
    if (hover->inventory_slot != slot->slot) hover.edit().inventory_slot = slot->slot;
}

void on_leave_slot(engine::Trigger<engine::ui::Pointer<engine::ui::Out>> out,
                   engine::ResMut<player::interaction::hover::MouseHoverState> hover, engine::Commands commands) {
    // Done in every mode, so the outline also goes when the drag ended while the pointer was still
    // over the slot.
    commands.entity(out.target()).remove<engine::ui::Outline>();
    if (hover->inventory_slot) hover.edit().inventory_slot.reset();
}

}  // namespace items::inventory
