/*
 * Opens the context menu of an action-bar slot and carries out the picked row. The slot is stored
 * in a SlotMenu component on the menu's root, where the pick handler finds it again. Assigning a
 * spell or hotkey is passed on as an event and assigning an item as an interaction mode, while
 * clearing is done on the spot.
 */
#include "src/game_ui/action_bar/menu.hpp"

#include "src/game_ui/action_bar/bar.hpp"

namespace game_ui::action_bar::menu {

void on_open_slot_menu(engine::Trigger<OpenSlotMenu> event, engine::Res<assets::GameUiAssets> assets,
                       engine::Res<ActionBar> bar, engine::Res<player::keyboard::Keybinds> binds,
                       engine::Commands commands) {
    const bool clearable = bar->slots.contains(event->slot) || slot_hotkey(*binds, event->slot).has_value();
    using Item = context_menu::ContextMenuItem;
    // A pick reports only a row index, so this order must match SlotMenuRow: "Assign Spell" is 0
    // and "Clear" is 3.
    const engine::Entity root = context_menu::ContextMenu{{Item::action("Assign Spell"), Item::action("Assign Item"),
                                                           Item::action("Assign Hotkey"),
                                                           Item::action("Clear", clearable)}}
                                    .spawn(commands, *assets, event->x, event->y);
    commands.entity(root).insert(SlotMenu{event->slot});
}

void on_slot_menu_picked(engine::Trigger<context_menu::ContextMenuPicked> event, engine::OptResMut<ActionBar> bar,
                         engine::OptResMut<player::keyboard::Keybinds> binds,
                         engine::OptResMut<player::interaction::mode::InteractionMode> mode,
                         engine::Query<const SlotMenu&> menus, engine::Commands commands) {
    const SlotMenu* menu = menus.get(event->menu);
    if (!menu) return;
    const std::uint16_t slot = menu->slot;
    // Every context menu's pick comes here; only the slot menu's needs these.
    if (!bar || !binds || !mode) return;
    switch (static_cast<SlotMenuRow>(event->index)) {
        case SlotMenuRow::AssignSpell: commands.trigger(OpenAssignSpellDialog{slot}); break;
        case SlotMenuRow::AssignItem:
            // The slot travels inside PickObject because the item is picked later, after this
            // handler has returned.
            mode->edit().state = player::interaction::mode::Targeting{player::interaction::mode::PickObject{slot}};
            break;
        case SlotMenuRow::AssignHotkey: commands.trigger(OpenHotkeyDialog{slot}); break;
        case SlotMenuRow::Clear:
            // The action lives in the bar and the key in Keybinds, so both must be cleared.
            // Erasing is harmless for a slot that has only a key.
            bar->edit().slots.erase(slot);
            binds->edit().remove_action_slots(slot);
            break;
        default: break;  // not a row of this menu
    }
}

}  // namespace game_ui::action_bar::menu
