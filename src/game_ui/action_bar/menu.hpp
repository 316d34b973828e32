#pragma once
// The slot menu of a secondary click on a cell: "Assign Spell", "Assign
// Item" (pick an item with the crosshair), "Assign Hotkey" and "Clear"
// (enabled while the slot has an action or a key).
#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/game_ui/action_bar/state.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/context_menu.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/keyboard.hpp"

#include "engine/ecs/ecs.hpp"

#include <cstdint>

namespace game_ui::action_bar::menu {

// On the slot menu's root: the slot it belongs to.
struct SlotMenu {
    std::uint16_t slot = 0;
};

enum class SlotMenuRow : std::size_t { AssignSpell, AssignItem, AssignHotkey, Clear };

void on_open_slot_menu(engine::Trigger<OpenSlotMenu> event, engine::Res<assets::GameUiAssets> assets,
                       engine::Res<ActionBar> bar, engine::Res<player::keyboard::Keybinds> binds,
                       engine::Commands commands);

void on_slot_menu_picked(engine::Trigger<context_menu::ContextMenuPicked> event, engine::OptResMut<ActionBar> bar,
                         engine::OptResMut<player::keyboard::Keybinds> binds,
                         engine::OptResMut<player::interaction::mode::InteractionMode> mode,
                         engine::Query<const SlotMenu&> menus, engine::Commands commands);

}  // namespace game_ui::action_bar::menu
