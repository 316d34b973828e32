#pragma once
// Scrolling a window's content with the mouse wheel over its scroll view.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/window/window.hpp"
#include "src/shared/game_ui/window.hpp"

namespace game_ui::window {

inline constexpr float kWheelLineHeight = 21.0f;  // logical pixels per wheel line

// The scroll position after moving `current` by `delta`, kept within 0..max.
float scroll_clamped(float current, float delta, float max);

// The vertical scroll, logical pixels, that one wheel message asks for:
// turning away from the user scrolls back towards the top.
float wheel_scroll(const engine::window::MouseWheel& wheel);

void on_window_scroll(
    engine::MessageReader<engine::window::MouseWheel> wheel,
    engine::Query<const engine::ui::HoverState&, const engine::Children&, engine::With<UIScrollableView>> views,
    engine::Query<engine::Mut<engine::ui::ScrollPosition>, const engine::ui::ComputedNode&> areas);

}  // namespace game_ui::window
