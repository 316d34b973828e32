/*
 * Carries a window drag from the first pointer move to the drop. Starting one puts a
 * DraggingIntent on the window, a PreviewIndex on the windows of its dock and a slot where the
 * window stood. Pointer moves then rewrite only the intent's indices, while a separate system
 * shifts the drawn window. The drop reads the intent, triggers a commit, transfer or rollback, and
 * takes the drag components off again. Dock hover is tracked apart from this, from the pointer
 * alone.
 */
#include "src/game_ui/window/drag.hpp"

#include "src/game_ui/window/order.hpp"

#include <algorithm>
#include <vector>

namespace game_ui::window {

namespace {

using namespace engine::ui;

// Undoes what a drag left behind once its window is gone: the slot, the
// preview places, the highlights, and the start dock's preview order.
void roll_back_abandoned_drag(engine::World& world, DockId start_dock) {
    // Entities are gathered first, because despawning or removing components while walking a query
    // would change the storage under it.
    std::vector<Entity> slots, previewed, docks;
    for (Entity e : world.query<Entity, engine::With<UIWindowPreview>>()) slots.push_back(e);
    for (Entity e : world.query<Entity, engine::With<PreviewIndex>>()) previewed.push_back(e);
    for (Entity e : world.query<Entity, engine::With<UIWindowDock>>()) docks.push_back(e);
    for (Entity e : slots) world.despawn(e);
    for (Entity e : previewed) world.remove<PreviewIndex>(e);
    for (Entity e : docks) world.remove<Outline>(e);

    // The dock may be gone too; the cleanup above must still have run, so this check comes after
    // it.
    const std::optional<Entity> dock = find_dock(world.query<Entity, const UIWindowDock&>(), start_dock);
    if (!dock) return;
    std::vector<OrderedWindow> ordered;
    for (auto [entity, window, index, global] : world.query<Entity, const UIWindow&, const Index&, const UiGlobalTransform&>())
        ordered.push_back({entity, window, index.value, global.center});
    // The reorder is recorded in a local queue and applied before returning, so the rollback is
    // complete when this function ends.
    engine::CommandQueue queue;
    engine::Commands commands(world, queue);
    reorder_dock_children(*dock, start_dock, commands, std::move(ordered), std::nullopt);
    world.apply(queue);
}

}  // namespace

// With heights 100, 60, 80 and current_index 1, the first window's threshold is its middle, 50,
// and the others use their bottoms, 160 and 240. So r = 40 gives 0, r = 60 stays at 1 and r = 170
// gives 2. The differing thresholds keep a window from flipping back and forth around one pointer
// position.
std::size_t drag_position(float r, std::span<const float> heights, std::size_t current_index) {
    float before = 0;
    for (std::size_t k = 0; k < heights.size(); ++k) {
        const float after = before + heights[k];
        const float threshold = k < current_index ? before + heights[k] * 0.5f : after;
        if (r < threshold) return k;
        before = after;
    }
    // Past the last bottom the last place is taken; the empty case is split off because size() - 1
    // would wrap around.
    return heights.empty() ? 0 : heights.size() - 1;
}

void start_drag_window(engine::Trigger<Pointer<DragStart>> event,
                       engine::Query<const engine::Parent&, engine::With<UIWindowTitleBar>> title_bars,
                       engine::Query<Entity, const UIWindow&, const Index&, const UiGlobalTransform&,
                                     const ComputedNode&, engine::Mut<Node>>
                           windows,
                       engine::Query<Entity, engine::With<DraggingIntent>> dragging, DockQuery docks,
                       engine::Commands commands) {
    event.propagate(false);
    if (!dragging.is_empty()) return;  // one drag at a time
    // The event's target is the title bar, and its parent is the window to drag.
    const engine::Parent* parent = title_bars.get(event.target());
    if (!parent) return;
    auto found = windows.get(parent->entity);
    if (!found) return;
    auto& [entity, window, index, global, computed, node] = *found;

    // Start and current dock, like the indices, begin equal: a release without any move commits
    // the start dock, and the first pointer move has a place to compare with.
    commands.entity(entity).insert(DraggingIntent{window.id, logical_center(global, computed), event->position,
                                                  window.dock_id, window.dock_id, index.value, index.value},
                                   GlobalZIndex{kDraggedGlobalZ}, DragButton{event->event.button});
    // The dragged window gets a PreviewIndex as well, so on_drag_window counts its height among
    // the others.
    for (auto [other, other_window, other_index, g, c, n] : windows)
        if (other_window.dock_id == window.dock_id) commands.entity(other).insert(PreviewIndex{other_index.value});
    // Absolute positioning takes the window out of the dock's flow; the slot spawned below has its
    // height and keeps the windows under it from moving up.
    node.edit().position_type = PositionType::Absolute;

    if (const std::optional<Entity> dock = find_dock(docks, window.dock_id)) {
        Node slot;
        slot.width = Val::percent(100);
        slot.height = node->height;
        commands.spawn(slot, UIWindowPreview{index.value}).set_parent(*dock);
    }
}

void on_drag_window(engine::Trigger<Pointer<Drag>> event,
                    engine::Query<engine::Mut<DraggingIntent>, const DragButton*> intents,
                    engine::Query<const UIWindow&, const PreviewIndex&, const ComputedNode&> windows,
                    engine::Query<const UIWindowDock&, const UiGlobalTransform&, const ComputedNode&> docks) {
    auto found = intents.single();
    if (!found) return;
    auto& [intent, button] = *found;
    if (button && button->button != event->event.button) return;

    // The dock's top is its centre less half its height, both logical: a centre at 300 and a
    // height of 400 with a scale factor of 0.5 give 150 - 100 = 50.
    std::optional<float> top;
    for (auto [dock, global, computed] : docks)
        if (dock.id == intent->start_dock) {
            top = global.center.y * computed.inverse_scale_factor - logical_height(computed) * 0.5f;
            break;
        }
    if (!top) return;
    const float r = event->position.y - *top;

    struct Entry {
        std::size_t preview;
        float height;
    };
    std::vector<Entry> entries;
    for (auto [window, preview, computed] : windows)
        if (window.dock_id == intent->start_dock) entries.push_back({preview.value, logical_height(computed)});
    // Query order says nothing about places, and drag_position adds the heights from the top down.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.preview < b.preview; });
    std::vector<float> heights;
    for (const Entry& e : entries) heights.push_back(e.height);

    const std::size_t position = drag_position(r, heights, intent->current_index);
    // Leaving before edit() means the intent is written only when the place really changes.
    if (position == intent->current_index) return;
    DraggingIntent& changed = intent.edit();
    changed.prev_index = changed.current_index;
    changed.current_index = position;
}

void stop_drag_window(engine::Trigger<Pointer<DragEnd>> event, DockQuery docks,
                      engine::Query<Entity, const DraggingIntent&, const DragButton*, engine::Mut<Node>> dragged,
                      engine::Query<Entity, engine::With<UIWindowPreview>> slots, engine::Commands commands) {
    event.propagate(false);
    auto found = dragged.single();
    // The end of a gesture by another button leaves the running drag alone.
    if (found && std::get<2>(*found) && std::get<2>(*found)->button != event->event.button) return;

    // Highlights are cleared before the check for a dragged window, so they go even when there is
    // none.
    for (auto [dock, d] : docks) commands.entity(dock).remove<Outline>();
    if (!found) return;
    auto& [entity, intent, button, node] = *found;

    // An empty current_dock compares unequal to the start dock and fails the second test, so a
    // drop outside the docks ends in the rollback.
    if (intent.current_dock == intent.start_dock)
        commands.trigger(CommitOrder{intent.start_dock});
    else if (intent.current_dock)
        commands.trigger(TransferWindow{intent.window, *intent.current_dock});
    else
        commands.trigger(RollbackOrder{intent.start_dock});

    commands.entity(entity).remove<DraggingIntent, GlobalZIndex, DragButton>().insert(SnapToPlace{});
    node.edit().position_type = PositionType::Relative;

    // Despawning takes the slot out of its dock, wherever the drop's order
    // rebuild left it.
    if (auto slot = slots.single()) commands.despawn(*slot);
}

void check_dock_hover(engine::OptRes<UiPointerInput> pointer,
                      engine::Query<const UIWindowDock&, const UiGlobalTransform&, const ComputedNode&> docks,
                      engine::ResMut<CurrentDockHover> hover, engine::Commands commands) {
    if (!pointer || !pointer->position) return;
    const Vec2 p = *pointer->position;
    for (auto [dock, global, computed] : docks) {
        const float inv = computed.inverse_scale_factor;
        const Vec2 half{computed.size.x * inv * 0.5f, computed.size.y * inv * 0.5f};
        const Vec2 centre{global.center.x * inv, global.center.y * inv};
        // The edges themselves are outside: a dock centred at 100 with a half width of 50 holds x
        // = 51 but not x = 50.
        const bool inside = centre.x - half.x < p.x && p.x < centre.x + half.x && centre.y - half.y < p.y &&
                            p.y < centre.y + half.y;
        if (inside && hover->dock != dock.id) {
            hover.edit().dock = dock.id;
            commands.trigger(OverDock{dock.id});
            return;
        }
        if (!inside && hover->dock == dock.id) {
            hover.edit().dock.reset();
            commands.trigger(LeftDock{dock.id});
        }
    }
}

void window_follow_pointer(engine::OptRes<UiPointerInput> pointer,
                           engine::Query<const DraggingIntent&, const UiGlobalTransform&, const ComputedNode&,
                                         engine::Mut<UiTransform>>
                               dragged) {
    if (dragged.is_empty() || !pointer || !pointer->position) return;
    const Vec2 p = *pointer->position;
    for (auto [intent, global, computed, transform] : dragged) {
        const Vec2 drawn = logical_center(global, computed);
        // Subtracting the translation already applied gives the place layout chose. With a drawn
        // centre of 230 and a translation of 30 that is 200; a pointer at 250 and a grip of +20
        // then give a translation of 70, drawing the centre at 270. Without this step each frame
        // would add the last offset again.
        const Vec2 layout{drawn.x - transform->translation.x, drawn.y - transform->translation.y};
        UiTransform next = *transform;
        next.translation = {p.x - layout.x + intent.start_position.x - intent.start_pointer_location.x,
                            p.y - layout.y + intent.start_position.y - intent.start_pointer_location.y};
        transform.set_if_neq(next);
    }
}

void on_window_despawned(engine::Trigger<engine::OnRemove<UIWindow>> event,
                         engine::Query<const DraggingIntent&> intents, engine::Commands commands) {
    const DraggingIntent* intent = intents.get(event.target());
    if (!intent) return;
    // The rollback needs the whole world, so it is queued as a command; the start dock is copied
    // now because the intent goes away with the window.
    commands.push("roll back an abandoned window drag",
                  [dock = intent->start_dock](engine::World& world) { roll_back_abandoned_drag(world, dock); });
}

}  // namespace game_ui::window
