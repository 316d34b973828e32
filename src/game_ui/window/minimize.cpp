/*
 * Folds and unfolds windows in two stages. The event handler records the target in a
 * MinimizeAnimation and adjusts the minimum height; the per-frame system then moves the height and
 * removes the animation on arrival. UIWindowMinimized holds the height to return to, and its
 * presence decides which way the next toggle goes.
 */
#include "src/game_ui/window/minimize.hpp"

#include "engine/transform/visibility.hpp"
#include "src/game_ui/window/dock.hpp"
#include "src/game_ui/window/open.hpp"

#include <optional>

namespace game_ui::window {

namespace {

using engine::ui::Node;

// The scroll view of a window: the first child of its body (its second
// child). None for a window with fewer than two children.
std::optional<Entity> scroll_view_of(const engine::Children* window, const engine::Query<const engine::Children&>& children) {
    if (!window || window->size() < 2) return std::nullopt;
    const engine::Children* body = children.get((*window)[1]);
    if (!body || body->empty()) return std::nullopt;
    return (*body)[0];
}

}  // namespace

// From 200 towards 12 with dt = 0.016 the step is 16, giving 184 and not arrived. A step may pass
// the target, as from 20 to 4; the next call then finds the height below it and returns 12,
// arrived.
FoldStep fold_step(float current, float target, float dt) {
    if (current - target > kFoldTolerance) return {current - dt * kFoldSpeed, false};
    return {target, true};
}

void on_minimize_window(engine::Trigger<MinimizeUIWindow> event,
                        engine::Query<Entity, const UIWindow&, engine::Mut<Node>, const UIWindowMinimized*,
                                      const engine::Children*>
                            windows,
                        engine::Query<const engine::Children&> children, engine::Commands commands) {
    for (auto [entity, window, node, minimized, kids] : windows) {
        if (window.id != event->window) continue;
        if (!minimized) {
            // The height value itself is kept, whatever its kind, for the
            // unfold; the fold starts from the height the window shows.
            const Val height = node->height;
            // The minimum must drop first, or layout would hold the window at its old minimum
            // while the height shrinks.
            node.edit().min_height = Val::px(kFoldedHeight);
            commands.entity(entity).insert(UIWindowMinimized{height},
                                           MinimizeAnimation{Val::px(kFoldedHeight), true});
        } else {
            // The view is shown before the unfold begins, whereas a fold hides it only on arrival,
            // so the content stays visible while the window closes over it.
            if (const std::optional<Entity> view = scroll_view_of(kids, children))
                commands.entity(*view).insert(engine::Visibility::Inherited);
            node.edit().min_height = Val::px(kWindowMinHeight);
            commands.entity(entity).insert(MinimizeAnimation{minimized->height, false});
        }
        return;
    }
}

void animate_minimize_window(
    engine::Res<engine::Time> time,
    engine::Query<Entity, engine::Mut<Node>, const engine::ui::ComputedNode&, const MinimizeAnimation&,
                  const engine::Children*, engine::With<UIWindow>>
        windows,
    engine::Query<const engine::Children&> children, engine::Commands commands) {
    const float dt = static_cast<float>(time->delta_secs());
    for (auto [entity, node, computed, animation, kids] : windows) {
        bool arrived = true;
        if (animation.target.kind == Val::Kind::Px) {
            // An unfold to a pixel height comes through here too, but being below its target it
            // arrives in one frame.
            const FoldStep step = fold_step(pixel_height_or_laid_out(*node, computed), animation.target.value, dt);
            node.edit().height = Val::px(step.height);
            arrived = step.arrived;
        } else {
            // A percent or automatic height is restored as it was.
            node.edit().height = animation.target;
        }
        if (!arrived) continue;
        commands.entity(entity).remove<MinimizeAnimation>();
        if (!kids || kids->size() < 2) continue;
        if (animation.minimizing) {
            if (const std::optional<Entity> view = scroll_view_of(kids, children))
                commands.entity(*view).insert(engine::Visibility::Hidden);
        } else {
            commands.entity(entity).remove<UIWindowMinimized>();
        }
    }
}

}  // namespace game_ui::window
