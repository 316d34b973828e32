/*
 * Keeps the order of a dock's windows in step with a drag and its drop. While DraggingIntent
 * changes, update_preview_order shifts the PreviewIndex values and apply_preview_order then
 * rebuilds the dock's children from them, so the two must run in that order. Index stays as it was
 * until the drop: commit copies the preview into it, rollback discards the preview, and transfer
 * appends the window to another dock. Preview, commit and rollback rebuild through
 * reorder_dock_children, while transfer moves a single child. The enter and leave observers steer
 * all this through the intent's current_dock.
 */
#include "src/game_ui/window/order.hpp"

#include "engine/hierarchy/hierarchy.hpp"
#include "src/logging/target.hpp"

#include <algorithm>

namespace game_ui::window {

namespace {

using namespace engine::ui;

auto logger() { return logging::target<"game_ui::window">(); }

}  // namespace

Outline dock_highlight() { return Outline{3, 3, engine::render::Color::linear(1, 1, 1, 1)}; }

// The child changes are only queued here, first the detaching and then the adding in sorted order,
// and they rely on being applied in that order. `windows` may include windows of other docks,
// which are skipped by dock_id.
void reorder_dock_children(Entity dock, DockId dock_id, engine::Commands& commands, std::vector<OrderedWindow> windows,
                           std::optional<std::pair<Entity, UIWindowPreview>> slot) {
    commands.push("detach dock children", [dock](engine::World& world) {
        const engine::Children* children = world.get<engine::Children>(dock);
        if (!children) return;
        // Copied first, because remove_child alters the very list being walked.
        const std::vector<Entity> old(children->begin(), children->end());
        for (Entity child : old) engine::remove_child(world, dock, child);
    });
    logger()->info("-------------");
    std::stable_sort(windows.begin(), windows.end(),
                     [](const OrderedWindow& a, const OrderedWindow& b) { return a.index < b.index; });
    for (const OrderedWindow& w : windows) {
        if (w.window.dock_id != dock_id) continue;
        if (slot)
            logger()->info("{} {} {}", w.entity, w.window, PreviewIndex{w.index});
        else
            logger()->info("{} {} {}", w.entity, w.window, Index{w.index});
    }

    // k counts the windows placed in this dock, not their index values, so gaps in the indices
    // don't move the slot. With windows A, B, C and a slot index of 1 the children become A, B,
    // slot, C.
    std::size_t k = 0;
    engine::EntityCommands target = commands.entity(dock);
    for (const OrderedWindow& w : windows) {
        if (w.window.dock_id != dock_id) continue;
        logger()->info("Added {}", w.entity);
        target.add_child(w.entity);
        commands.entity(w.entity).insert(PreviousPosition{w.center});
        if (slot && k == slot->second.index) {
            logger()->info("{}, {}", k, slot->second);
            target.add_child(slot->first);
        }
        ++k;
    }
}

// Moving from 1 to 3 turns the values 1, 2, 3 into 3, 1, 2, and moving from 3 to 1 turns them into
// 2, 3, 1; a window at 0 gets no new value either way. When prev equals cur, only the mover
// matches and it gets its own value back.
std::optional<std::size_t> preview_index_after(std::size_t p, std::size_t prev, std::size_t cur) {
    if (p == prev) return cur;
    if (prev < cur && prev < p && p <= cur) return p - 1;
    if (prev >= cur && cur <= p && p < prev) return p + 1;
    return std::nullopt;
}

void update_preview_order(engine::Query<const DraggingIntent&, engine::Changed<DraggingIntent>> changed,
                          engine::Query<const UIWindow&, engine::Mut<PreviewIndex>, const ZIndex*> windows,
                          engine::Query<engine::Mut<UIWindowPreview>, engine::Mut<Node>> slots) {
    const DraggingIntent* intent = changed.single();
    auto slot = slots.single();
    if (!intent || !slot) return;
    auto& [preview, slot_node] = *slot;

    logger()->info("{}", *intent);
    preview.set_if_neq(UIWindowPreview{intent->current_index});
    // An empty current_dock also compares unequal to start_dock, so a pointer over no dock takes
    // this branch too.
    if (intent->current_dock != intent->start_dock) {
        // Away from the start dock the gap closes; the preview order stays.
        if (slot_node->position_type != PositionType::Absolute) slot_node.edit().position_type = PositionType::Absolute;
        return;
    }
    // Relative puts the slot back into the layout flow, which opens the gap again.
    if (slot_node->position_type != PositionType::Relative) slot_node.edit().position_type = PositionType::Relative;
    logger()->info("Relative");
    for (auto [window, index, z] : windows) {
        if (window.dock_id != intent->start_dock) continue;
        logger()->info("{} ZIndex({})", window.id, z ? z->value : 0);
        if (auto next = preview_index_after(index->value, intent->prev_index, intent->current_index))
            index.edit().value = *next;
    }
}

// Has the same change filter as update_preview_order and sorts by PreviewIndex, so the dock shows
// the dragged order while Index still holds the committed one. Away from the start dock the
// children stay as they are.
void apply_preview_order(DockQuery docks,
                         engine::Query<Entity, const UIWindow&, const PreviewIndex&, const UiGlobalTransform&> windows,
                         engine::Query<const DraggingIntent&, engine::Changed<DraggingIntent>> changed,
                         engine::Query<Entity, const UIWindowPreview&> slots, engine::Commands commands) {
    const DraggingIntent* intent = changed.single();
    auto slot = slots.single();
    if (!intent || !slot) return;
    if (intent->current_dock != intent->start_dock) return;
    const std::optional<Entity> dock = find_dock(docks, intent->start_dock);
    if (!dock) return;
    std::vector<OrderedWindow> ordered;
    for (auto [entity, window, index, global] : windows) ordered.push_back({entity, window, index.value, global.center});
    const auto [slot_entity, slot_value] = *slot;
    reorder_dock_children(*dock, intent->start_dock, commands, std::move(ordered), std::pair{slot_entity, slot_value});
}

void on_commit_order(engine::Trigger<CommitOrder> event,
                     engine::Query<Entity, const UIWindow&, engine::Mut<Index>, const PreviewIndex*,
                                   const UiGlobalTransform&>
                         windows,
                     DockQuery docks, engine::Commands commands) {
    const DockId dock_id = event->dock;
    std::vector<OrderedWindow> ordered;
    for (auto [entity, window, index, preview, global] : windows) {
        // A window of this dock without a preview keeps its Index and still takes part in the
        // rebuild.
        if (preview && window.dock_id == dock_id) {
            index.edit().value = preview->value;
            commands.entity(entity).remove<PreviewIndex>();
        }
        // Read after the copy above, so a window just committed is sorted by its new value.
        ordered.push_back({entity, window, index->value, global.center});
    }
    if (const std::optional<Entity> dock = find_dock(docks, dock_id))
        reorder_dock_children(*dock, dock_id, commands, std::move(ordered), std::nullopt);
}

void on_rollback_order(engine::Trigger<RollbackOrder> event, engine::Query<Entity, engine::With<PreviewIndex>> previewed,
                       engine::Query<Entity, const UIWindow&, const Index&, const UiGlobalTransform&> windows,
                       DockQuery docks, engine::Commands commands) {
    // Previews go from all windows, not just those of event->dock. Sorting by the untouched Index
    // then brings back the order from before the drag.
    for (Entity entity : previewed) commands.entity(entity).remove<PreviewIndex>();
    std::vector<OrderedWindow> ordered;
    for (auto [entity, window, index, global] : windows) ordered.push_back({entity, window, index.value, global.center});
    if (const std::optional<Entity> dock = find_dock(docks, event->dock))
        reorder_dock_children(*dock, event->dock, commands, std::move(ordered), std::nullopt);
}

void on_transfer_window(engine::Trigger<TransferWindow> event,
                        engine::Query<Entity, engine::Mut<UIWindow>, engine::Mut<Index>> windows,
                        engine::Query<Entity, engine::With<PreviewIndex>> previewed, DockQuery docks,
                        engine::Commands commands) {
    // Stays empty when the target dock holds no window, which must be told apart from a highest
    // index of 0.
    std::optional<std::size_t> highest;
    std::optional<Entity> moving;
    for (auto [entity, window, index] : windows) {
        if (window->id == event->window) moving = entity;
        if (window->dock_id == event->dock) highest = std::max(highest.value_or(0), index->value);
    }
    // Without the window there is nothing to move, but previews on the others still have to go.
    if (!moving) {
        for (Entity entity : previewed) commands.entity(entity).remove<PreviewIndex>();
        return;
    }
    auto item = windows.get(*moving);
    auto& [entity, window, index] = *item;
    // Looked up before anything is changed, so a missing target leaves the window in its old dock
    // with its old index.
    const std::optional<Entity> target = find_dock(docks, event->dock);
    if (!target) {
        // The target dock went away during the drag: the drop ends like one
        // over no dock.
        commands.trigger(RollbackOrder{window->dock_id});
        return;
    }
    // Must come before dock_id is overwritten, since the old dock is found through it.
    if (const std::optional<Entity> old = find_dock(docks, window->dock_id)) commands.entity(*old).remove_child(entity);
    // An empty dock starts its count at 1, not 0.
    const std::size_t placed = highest ? *highest + 1 : 1;
    window.edit().dock_id = event->dock;
    // With a highest index of 4 the window gets 5, so a later sort keeps it last, where add_child
    // puts it now.
    index.edit().value = placed;
    commands.entity(*target).add_child(entity);
    for (Entity e : previewed) commands.entity(e).remove<PreviewIndex>();
}

void on_pointer_enter_dock(engine::Trigger<OverDock> event, engine::Query<engine::Mut<DraggingIntent>> intents,
                           DockQuery docks, engine::Commands commands) {
    auto intent = intents.single();
    if (!intent) return;
    if (event->dock != (*intent)->start_dock)
        if (const std::optional<Entity> dock = find_dock(docks, event->dock))
            commands.entity(*dock).insert(dock_highlight());
    // Written only on a difference, so entering the dock that is already current doesn't count as
    // a change and rerun the preview.
    if ((*intent)->current_dock != event->dock) intent->edit().current_dock = event->dock;
}

void on_pointer_leave_dock(engine::Trigger<LeftDock> event, engine::Query<engine::Mut<DraggingIntent>> intents,
                           DockQuery docks, engine::Commands commands) {
    // Done whether or not a drag is running, so an outline can't outlast its drag once the pointer
    // leaves.
    if (const std::optional<Entity> dock = find_dock(docks, event->dock)) commands.entity(*dock).remove<Outline>();
    auto intent = intents.single();
    // current_dock is cleared without comparing it with event->dock. When the pointer passes from
    // one dock to another, LeftDock therefore has to arrive before OverDock, or the new dock would
    // be forgotten.
    if (intent && (*intent)->current_dock) intent->edit().current_dock.reset();
}

}  // namespace game_ui::window
