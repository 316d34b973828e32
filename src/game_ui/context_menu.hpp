#pragma once
// Context menus: a small bevelled list of text rows that opens at the
// pointer. The row under the pointer is highlighted; a click on an enabled
// row triggers `ContextMenuPicked` and closes the menu. A click outside the
// panel, Escape, or the opening of another menu closes it too, and the
// panel is kept inside the window. One menu is open at a time.
//
// Tree: a full-window root (global z 99, below every modal dialog) that
// swallows clicks outside the panel, and the panel with one row or
// separator line per item.
#include "engine/ecs/ecs.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/window/window.hpp"
#include "src/shared/game_ui/context_menu.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace game_ui::context_menu {

// An observer that stops a pointer event from reaching the node's ancestors,
// for elements whose gesture is theirs alone.
template <class E>
void stop_propagation(engine::Trigger<engine::ui::Pointer<E>> trigger) {
    trigger.propagate(false);
}

// When a menu's root appears, every other menu goes.
void close_other_context_menus(engine::Trigger<engine::OnAdd<ContextMenuRoot>> trigger,
                               engine::Query<engine::Entity, engine::With<ContextMenuRoot>> menus,
                               engine::Commands commands);

void close_context_menus_on_escape(engine::Res<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                                   engine::Query<engine::Entity, engine::With<ContextMenuRoot>> menus,
                                   engine::Commands commands);

// Moves a panel whose layout changed back inside the window: its left edge
// to at most the window's width less its own (and at least 0), the same for
// its top edge.
void keep_context_menus_on_screen(
    engine::Res<engine::window::PrimaryWindow> window,
    engine::Query<engine::Mut<engine::ui::Node>, const engine::ui::ComputedNode&, engine::With<ContextMenuPanel>,
                  engine::Changed<engine::ui::ComputedNode>>
        panels);

}  // namespace game_ui::context_menu
