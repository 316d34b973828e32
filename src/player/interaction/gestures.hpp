#pragma once
// Clicks and drags anywhere in the in-game interface, turned into the
// player's requests. The handlers observe the interface root, where every
// pointer event of the game view and the item windows arrives by bubbling,
// and decide from the hover record alone, never from the node that was hit.
//
// A drag starts from what was under the pointer when the button went down:
// the pointer layer starts a drag on the first movement, and by then a fast
// hand may have left the slot or tile, whose hover has already been cleared
// or moved on.
#include "src/shared/agent/components.hpp"
#include "src/shared/game_ui/main_ui.hpp"
#include "src/map/storage.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/interaction/hover.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/target.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"
#include "engine/ui/pointer.hpp"

namespace player::interaction::gestures {

using Keys = engine::input::ButtonInput<engine::input::KeyCode>;
using Squares = engine::Query<engine::Entity, engine::With<target::TargetSquare>>;

// The hover record as it stood when the primary button went down on `node`.
struct PressedHover {
    engine::Entity node = engine::Entity::null();
    hover::MouseHoverState hover;
};

// Attaches the five handlers below to the interface root when it appears;
// they live as long as it does.
void attach_observers(engine::Trigger<engine::OnAdd<game_ui::MainUI>> trigger, engine::Commands commands);

// Walk, look, use, attack toggle, the thing menu, or the pick of a target.
void on_click(engine::Trigger<engine::ui::Pointer<engine::ui::Click>> click, engine::Res<Keys> keys,
              engine::Res<hover::MouseHoverState> hover, engine::Res<map::storage::Map> map,
              engine::OptRes<components::PlayerInventory> inventory, hover::ContainerWindows containers,
              engine::Query<const components::Player&> players, engine::Query<const agent::components::Agent&> agents,
              engine::ResMut<mode::InteractionMode> mode, engine::ResMut<target::CombatTarget> combat,
              Squares squares, engine::Commands commands);
// Keeps the hover record of a primary press for the drag it may start.
void on_press(engine::Trigger<engine::ui::Pointer<engine::ui::Pressed>> press,
              engine::Res<hover::MouseHoverState> hover, engine::ResMut<PressedHover> pressed);
// A primary drag on a movable thing starts an item drag: the thing hovered
// at the press on the node the drag started from (else, with no such press
// seen, the thing hovered now).
void on_drag_start(engine::Trigger<engine::ui::Pointer<engine::ui::DragStart>> drag,
                   engine::Res<hover::MouseHoverState> hover, engine::Res<PressedHover> pressed,
                   engine::Res<map::storage::Map> map,
                   engine::OptRes<components::PlayerInventory> inventory, hover::ContainerWindows containers,
                   engine::ResMut<mode::InteractionMode> mode);
// One pixel of travel shows the drag ghost.
void on_drag(engine::Trigger<engine::ui::Pointer<engine::ui::Drag>> drag, engine::ResMut<mode::InteractionMode> mode,
             engine::Commands commands);
// The drop: a move, or with Ctrl on a stack the split dialog.
void on_drag_end(engine::Trigger<engine::ui::Pointer<engine::ui::DragEnd>> drag, engine::Res<Keys> keys,
                 engine::Res<hover::MouseHoverState> hover, engine::Res<map::storage::Map> map,
                 hover::ContainerWindows containers, engine::ResMut<mode::InteractionMode> mode,
                 engine::Commands commands);

// Whether a drop at `to` is the place the item came `from`: the same tile
// (any stack index), container slot or equipment slot.
bool same_place(const intent::ThingLocation& from, const intent::ThingLocation& to);

}  // namespace player::interaction::gestures
