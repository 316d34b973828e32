#pragma once
// The on-screen frame of the game view: an area, a frame inside it and the
// image node showing the game image, each marked by the game interface
// layout. The frame is kept at the largest rectangle of the game view's
// 15:11 shape that fits the area.
#include "engine/ecs/query.hpp"
#include "engine/math/vec2.hpp"
#include "engine/ui/node.hpp"
#include "src/shared/game_ui/viewport.hpp"

namespace game_ui::game_overlay {

// The frame's size for an area of `area` logical pixels: the largest 15:11
// rectangle within the area less the inset. Zero when nothing is left of the
// area (a minimised window).
engine::Vec2 fit_viewport(engine::Vec2 area);

// Sizes the frame when the area's computed node changed; does nothing unless
// there is exactly one changed area and exactly one frame.
void update_viewport_size(
    engine::Query<const engine::ui::ComputedNode&, engine::With<GameViewportContainer>,
                  engine::Changed<engine::ui::ComputedNode>>
        areas,
    engine::Query<engine::Mut<engine::ui::Node>, engine::With<GameViewportBorder>> frames);

}  // namespace game_ui::game_overlay
