/*
 * Applies mouse wheel messages to the scroll area under the pointer. on_window_scroll takes the
 * first hovered view, treats its first child as the scroll area, and moves that area's offset
 * through wheel_scroll and scroll_clamped.
 */
#include "src/game_ui/window/scroll.hpp"

#include <algorithm>
#include <optional>

namespace game_ui::window {

float scroll_clamped(float current, float delta, float max) {
    const float next = current + delta;
    if (next <= 0) return 0;
    if (next >= max) return max;
    return next;
}

// Two lines with y = 2 give -42, and pixel wheels only have their sign turned.
float wheel_scroll(const engine::window::MouseWheel& wheel) {
    return wheel.unit == engine::platform::WheelUnit::Line ? -wheel.y * kWheelLineHeight : -wheel.y;
}

void on_window_scroll(
    engine::MessageReader<engine::window::MouseWheel> wheel,
    engine::Query<const engine::ui::HoverState&, const engine::Children&, engine::With<UIScrollableView>> views,
    engine::Query<engine::Mut<engine::ui::ScrollPosition>, const engine::ui::ComputedNode&> areas) {
    std::optional<Entity> target;
    for (auto [hover, children] : views)
        if (hover.hovered_within) {
            if (!children.empty()) target = children[0];
            break;
        }
    if (!target) return;  // the wheel messages stay unread
    auto area = areas.get(*target);
    if (!area) return;
    auto& [position, computed] = *area;
    // Content of 500 in an area of 300 at an inverse scale of 0.5 can scroll by 100; shorter
    // content gives 0.
    const float max =
        std::max((computed.content_size.y - computed.size.y) * computed.inverse_scale_factor, 0.0f);
    for (const engine::window::MouseWheel* message : wheel.read()) {
        // Each message starts from the offset the previous one left, already clamped.
        const float y = scroll_clamped(position->offset.y, wheel_scroll(*message), max);
        if (y != position->offset.y) position.edit().offset.y = y;
    }
}

}  // namespace game_ui::window
