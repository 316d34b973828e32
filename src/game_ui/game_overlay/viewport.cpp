#include "src/game_ui/game_overlay/viewport.hpp"

namespace game_ui::game_overlay {

engine::Vec2 fit_viewport(engine::Vec2 area) {
    const float aw = area.x - kViewportFrameInset;
    const float ah = area.y - kViewportFrameInset;
    // A minimised window lays the area out at (nearly) nothing: a negative or
    // zero size would give the frame a negative or undefined one.
    if (!(aw > 0) || !(ah > 0)) return {};
    constexpr float kAspect = 15.0f / 11.0f;  // 480 by 352 world units
    if (aw / ah > kAspect) return {ah * kAspect, ah};
    return {aw, aw / kAspect};
}

void update_viewport_size(
    engine::Query<const engine::ui::ComputedNode&, engine::With<GameViewportContainer>,
                  engine::Changed<engine::ui::ComputedNode>>
        areas,
    engine::Query<engine::Mut<engine::ui::Node>, engine::With<GameViewportBorder>> frames) {
    const engine::ui::ComputedNode* area = areas.single();
    if (!area) return;
    auto frame = frames.single();
    if (!frame) return;
    const engine::Vec2 size = fit_viewport(area->logical_size());
    if (size.x <= 0) return;
    // Written whenever the area changed, also with the same values.
    auto& node = frame->edit();
    node.width = engine::ui::Val::px(size.x);
    node.height = engine::ui::Val::px(size.y);
}

}  // namespace game_ui::game_overlay
