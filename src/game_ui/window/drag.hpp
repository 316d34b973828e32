#pragma once
// Dragging a window by its title bar: the three title-bar observers, the
// dock-hover tracking and the window following the pointer.
//
// Pointer observers run in pre-update (the interface dispatches the pointer
// there); the systems run in update. Node geometry read anywhere in a frame
// is that of the previous frame's layout.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/input/key_code.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/game_ui/window/dock.hpp"

#include <span>

namespace game_ui::window {

// Global z-index of the dragged window: above the interface, below floating
// dialogs, menus and modals.
inline constexpr int kDraggedGlobalZ = 20;

// The button that started the drag: the drag follows that button only, so a
// second button pressed on the floating window neither starts a second drag
// nor ends this one.
struct DragButton {
    engine::input::MouseButton button = engine::input::MouseButton::Left;
};

// The place in its start dock a dragged window takes with the pointer `r`
// logical pixels below the dock's top, given the heights of the dock's
// windows in preview order and the window's current place. Above its current
// place a window moves up past the middle of the window over it; from its
// place on, it moves down only past the bottom of the slot it crosses.
std::size_t drag_position(float r, std::span<const float> heights, std::size_t current_index);

void start_drag_window(
    engine::Trigger<engine::ui::Pointer<engine::ui::DragStart>> event,
    engine::Query<const engine::Parent&, engine::With<UIWindowTitleBar>> title_bars,
    engine::Query<Entity, const UIWindow&, const Index&, const engine::ui::UiGlobalTransform&,
                  const engine::ui::ComputedNode&, engine::Mut<engine::ui::Node>>
        windows,
    engine::Query<Entity, engine::With<DraggingIntent>> dragging, DockQuery docks, engine::Commands commands);

void on_drag_window(engine::Trigger<engine::ui::Pointer<engine::ui::Drag>> event,
                    engine::Query<engine::Mut<DraggingIntent>, const DragButton*> intents,
                    engine::Query<const UIWindow&, const PreviewIndex&, const engine::ui::ComputedNode&> windows,
                    engine::Query<const UIWindowDock&, const engine::ui::UiGlobalTransform&,
                                  const engine::ui::ComputedNode&>
                        docks);

void stop_drag_window(engine::Trigger<engine::ui::Pointer<engine::ui::DragEnd>> event, DockQuery docks,
                      engine::Query<Entity, const DraggingIntent&, const DragButton*, engine::Mut<engine::ui::Node>>
                          dragged,
                      engine::Query<Entity, engine::With<UIWindowPreview>> slots, engine::Commands commands);

// Keeps CurrentDockHover on the dock whose rectangle strictly holds the
// pointer, raising OverDock on entering and LeftDock on leaving.
void check_dock_hover(engine::OptRes<engine::ui::UiPointerInput> pointer,
                      engine::Query<const UIWindowDock&, const engine::ui::UiGlobalTransform&,
                                    const engine::ui::ComputedNode&>
                          docks,
                      engine::ResMut<CurrentDockHover> hover, engine::Commands commands);

// Moves the dragged window so that it keeps the grip it had at the drag start.
void window_follow_pointer(engine::OptRes<engine::ui::UiPointerInput> pointer,
                           engine::Query<const DraggingIntent&, const engine::ui::UiGlobalTransform&,
                                         const engine::ui::ComputedNode&, engine::Mut<engine::ui::UiTransform>>
                               dragged);

// A window despawned in the middle of its drag (closed by its opener, say)
// hears no drag end: its preview slot is despawned and its start dock goes
// back to the order of its `Index`, so the next drag starts clean.
void on_window_despawned(engine::Trigger<engine::OnRemove<UIWindow>> event,
                         engine::Query<const DraggingIntent&> intents, engine::Commands commands);

}  // namespace game_ui::window
