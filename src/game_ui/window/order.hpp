#pragma once
// The order of the windows in a dock: the preview while a window is dragged,
// and the three outcomes of a drop (commit, rollback, transfer) with the
// dock highlight shown while the pointer is over another dock.
#include "engine/ecs/ecs.hpp"
#include "engine/ui/node.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/game_ui/window/dock.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace game_ui::window {

// A window as the order routine sees it: its index component's value (a
// `PreviewIndex` or an `Index`, as the caller chooses) and its drawn centre.
struct OrderedWindow {
    Entity entity;
    UIWindow window;
    std::size_t index = 0;
    Vec2 center;  // physical pixels, as of the last layout
};

// Rebuilds the dock's children: its windows in ascending `index` (stable),
// each recorded with a fresh `PreviousPosition`, and the slot, if given,
// right after the window at the slot's place. Every other child is detached.
// With a slot the values are the windows' `PreviewIndex` (a preview), without
// one their `Index` (a committed order); the log names them so.
void reorder_dock_children(Entity dock, DockId dock_id, engine::Commands& commands, std::vector<OrderedWindow> windows,
                           std::optional<std::pair<Entity, UIWindowPreview>> slot);

// The new `PreviewIndex` of a window at `p` when the dragged window moves
// from `prev` to `cur`: the mover takes `cur`, those in between shift one
// place towards `prev`. None when the window keeps its value.
std::optional<std::size_t> preview_index_after(std::size_t p, std::size_t prev, std::size_t cur);

void update_preview_order(
    engine::Query<const DraggingIntent&, engine::Changed<DraggingIntent>> changed,
    engine::Query<const UIWindow&, engine::Mut<PreviewIndex>, const engine::ui::ZIndex*> windows,
    engine::Query<engine::Mut<UIWindowPreview>, engine::Mut<engine::ui::Node>> slots);

void apply_preview_order(
    DockQuery docks,
    engine::Query<Entity, const UIWindow&, const PreviewIndex&, const engine::ui::UiGlobalTransform&> windows,
    engine::Query<const DraggingIntent&, engine::Changed<DraggingIntent>> changed,
    engine::Query<Entity, const UIWindowPreview&> slots, engine::Commands commands);

void on_commit_order(engine::Trigger<CommitOrder> event,
                     engine::Query<Entity, const UIWindow&, engine::Mut<Index>, const PreviewIndex*,
                                   const engine::ui::UiGlobalTransform&>
                         windows,
                     DockQuery docks, engine::Commands commands);

void on_rollback_order(engine::Trigger<RollbackOrder> event,
                       engine::Query<Entity, engine::With<PreviewIndex>> previewed,
                       engine::Query<Entity, const UIWindow&, const Index&, const engine::ui::UiGlobalTransform&> windows,
                       DockQuery docks, engine::Commands commands);

void on_transfer_window(engine::Trigger<TransferWindow> event,
                        engine::Query<Entity, engine::Mut<UIWindow>, engine::Mut<Index>> windows,
                        engine::Query<Entity, engine::With<PreviewIndex>> previewed, DockQuery docks,
                        engine::Commands commands);

void on_pointer_enter_dock(engine::Trigger<OverDock> event, engine::Query<engine::Mut<DraggingIntent>> intents,
                           DockQuery docks, engine::Commands commands);

void on_pointer_leave_dock(engine::Trigger<LeftDock> event, engine::Query<engine::Mut<DraggingIntent>> intents,
                           DockQuery docks, engine::Commands commands);

// The outline that marks the dock a dragged window would move to.
engine::ui::Outline dock_highlight();

}  // namespace game_ui::window
