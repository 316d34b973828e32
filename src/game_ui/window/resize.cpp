/*
 * Turns a drag on a window's handle into new heights for it and the windows below. The drag
 * observers only keep a ResizeIntent on the window, from start to end of the drag. While it
 * exists, resize_window measures the dock, lets plan_resize work out the heights and writes them
 * to the nodes. The hover observers change the cursor and take no part in the sizing.
 */
#include "src/game_ui/window/resize.hpp"

#include "src/game_ui/window/dock.hpp"
#include "src/game_ui/window/open.hpp"

#include <algorithm>

namespace game_ui::window {

namespace {

using namespace engine::ui;

// Expects the handle to be a direct child of its window; a folded window is left out because it
// can't be resized. The early return for targeting also holds when the pointer leaves, so the
// default icon doesn't replace the targeting one.
void set_cursor(engine::Entity handle, const engine::Query<const engine::Parent&>& parents,
                const engine::Query<Entity, engine::With<UIWindowMinimized>>& minimized,
                engine::OptResMut<engine::window::PrimaryWindow>& window,
                const engine::OptRes<player::interaction::mode::InteractionMode>& mode, engine::window::CursorIcon icon) {
    // While the player picks a target, the targeting mode owns the cursor.
    if (mode && mode->targeting()) return;
    const engine::Parent* parent = parents.get(handle);
    if (!parent || minimized.contains(parent->entity) || !window) return;
    if ((*window)->cursor_icon != icon) (*window).edit().cursor_icon = icon;
}

}  // namespace

// In a dock of 300 with others at 150, a target of 200 is 50 too much. Windows below at 80 and 70
// can spare 48 and 38, so the first drops to 32 and the second gives the last 2, ending at 68.
// Together 200, 32 and 68 fill the 300 when no other window stands there.
std::optional<ResizePlan> plan_resize(float target, float start, float dock, float others,
                                      std::vector<WindowBelow> below) {
    // A target under the minimum is ignored, not clamped, so the window keeps the last height it
    // was given.
    if (target < kWindowMinHeight) return std::nullopt;
    if (target + others <= dock) return ResizePlan{target, {}};

    // A window already under the minimum would count as negative spare and distort the total.
    std::erase_if(below, [](const WindowBelow& w) { return w.height < kWindowMinHeight; });
    std::stable_sort(below.begin(), below.end(),
                     [](const WindowBelow& a, const WindowBelow& b) { return a.index < b.index; });
    float spare_total = 0;
    for (const WindowBelow& w : below) spare_total += w.height - kWindowMinHeight;

    if (spare_total > 0) {
        ResizePlan plan;
        float overflow = target + others - dock;
        for (const WindowBelow& w : below) {
            const float spare = w.height - kWindowMinHeight;
            if (spare - overflow > 0) {
                // Spare is measured on the laid-out height but taken off `base`, so a window whose
                // set height differs from its drawn one still shrinks by the right amount.
                plan.below.emplace_back(w.entity, w.base - overflow);
                overflow = 0;
                break;
            }
            plan.below.emplace_back(w.entity, w.base - spare);
            overflow -= spare;
        }
        // Whatever the windows below couldn't give comes off the target. With a target of 250 in
        // the example above, 100 is needed and 86 found, so the window gets 236.
        plan.own = target - overflow;
        return plan;
    }
    // Nothing below can give: fill what is left of the dock, if anything.
    if (dock > start + others) return ResizePlan{dock - others, {}};
    return std::nullopt;
}

void on_over_resize_handle(engine::Trigger<Pointer<Over>> event, engine::Query<const engine::Parent&> parents,
                           engine::Query<Entity, engine::With<UIWindowMinimized>> minimized,
                           engine::OptResMut<engine::window::PrimaryWindow> window,
                           engine::OptRes<player::interaction::mode::InteractionMode> mode) {
    event.propagate(false);
    set_cursor(event.target(), parents, minimized, window, mode, engine::window::CursorIcon::RowResize);
}

void on_out_resize_handle(engine::Trigger<Pointer<Out>> event, engine::Query<const engine::Parent&> parents,
                          engine::Query<Entity, engine::With<UIWindowMinimized>> minimized,
                          engine::OptResMut<engine::window::PrimaryWindow> window,
                          engine::OptRes<player::interaction::mode::InteractionMode> mode) {
    event.propagate(false);
    set_cursor(event.target(), parents, minimized, window, mode, engine::window::CursorIcon::Default);
}

// The query leaves out folded windows, so dragging their handle creates no intent and the later
// drag events change nothing.
void on_resize_start(engine::Trigger<Pointer<DragStart>> event, engine::Query<const engine::Parent&> parents,
                     engine::Query<const ComputedNode&, engine::With<UIWindow>, engine::Without<UIWindowMinimized>> windows,
                     engine::Commands commands) {
    event.propagate(false);
    const engine::Parent* parent = parents.get(event.target());
    if (!parent) return;
    const ComputedNode* computed = windows.get(parent->entity);
    if (!computed) return;
    const float height = logical_height(*computed);
    commands.entity(parent->entity).insert(ResizeIntent{height, height});
}

void on_resize_change(engine::Trigger<Pointer<Drag>> event, engine::Query<engine::Mut<ResizeIntent>> intents) {
    event.propagate(false);
    auto intent = intents.single();
    if (!intent) return;
    // Counted from the start height, not the previous target, so `distance` has to be the whole
    // way since the drag began: 120 with a distance of 30 gives 150.
    intent->edit().target_height = (*intent)->start_height + event->event.distance.y;
}

void on_resize_end(engine::Trigger<Pointer<DragEnd>> event, engine::Query<Entity, engine::With<ResizeIntent>> intents,
                   engine::Commands commands) {
    event.propagate(false);
    if (auto entity = intents.single()) commands.entity(*entity).remove<ResizeIntent>();
}

void resize_window(engine::Query<const UIWindowDock&, const ComputedNode&> docks,
                   engine::Single<Entity, const ResizeIntent&, const UIWindow&, const Index&> resizing,
                   engine::Query<Entity, const UIWindow&, const Index&, const ComputedNode&, engine::Mut<Node>> windows) {
    auto [resized, intent, window, index] = *resizing;
    std::optional<float> dock;
    for (auto [d, computed] : docks)
        if (d.id == window.dock_id) {
            dock = logical_height(computed);
            break;
        }
    if (!dock) return;

    float others = 0;
    std::vector<WindowBelow> below;
    for (auto [entity, w, i, computed, node] : windows) {
        if (w.dock_id != window.dock_id || entity == resized) continue;
        // Windows above count here as well. They take up room in the dock, but only those below
        // are asked to shrink.
        others += logical_height(computed);
        if (i.value > index.value)
            below.push_back({entity, i.value, logical_height(computed), pixel_height_or_laid_out(*node, computed)});
    }
    const std::optional<ResizePlan> plan =
        plan_resize(intent.target_height, intent.start_height, *dock, others, std::move(below));
    if (!plan) return;
    auto set_height = [&windows](Entity entity, float height) {
        if (auto item = windows.get(entity)) {
            // The 4 is the place of Mut<Node> in the query's type list and must follow any change
            // to it.
            engine::Mut<Node>& node = std::get<4>(*item);
            if (node->height != Val::px(height)) node.edit().height = Val::px(height);
        }
    };
    for (const auto& [entity, height] : plan->below) set_height(entity, height);
    set_height(resized, plan->own);
}

}  // namespace game_ui::window
