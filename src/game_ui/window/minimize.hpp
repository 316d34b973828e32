#pragma once
// Folding a window to its title bar and unfolding it again.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "src/shared/game_ui/window.hpp"

namespace game_ui::window {

inline constexpr float kFoldedHeight = 12.0f;
inline constexpr float kFoldSpeed = 1000.0f;  // logical pixels per second
inline constexpr float kFoldTolerance = 0.5f;

// The next height of a window at `current` moving towards `target` in a frame
// of `dt` seconds, and whether it has arrived. Only shrinking is animated: a
// window at or below its target (within the tolerance) takes it at once.
struct FoldStep {
    float height = 0;
    bool arrived = false;
};
FoldStep fold_step(float current, float target, float dt);

// Toggles the window between folded and unfolded.
void on_minimize_window(engine::Trigger<MinimizeUIWindow> event,
                        engine::Query<Entity, const UIWindow&, engine::Mut<engine::ui::Node>, const UIWindowMinimized*,
                                      const engine::Children*>
                            windows,
                        engine::Query<const engine::Children&> children, engine::Commands commands);

void animate_minimize_window(
    engine::Res<engine::Time> time,
    engine::Query<Entity, engine::Mut<engine::ui::Node>, const engine::ui::ComputedNode&, const MinimizeAnimation&,
                  const engine::Children*, engine::With<UIWindow>>
        windows,
    engine::Query<const engine::Children&> children, engine::Commands commands);

}  // namespace game_ui::window
