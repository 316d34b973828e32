#pragma once
// The white outline around the tile under the pointer.
#include "src/map/draw_order.hpp"
#include "src/player/interaction/hover.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace player::hover_feedback {

// On the single outline entity.
struct HoverOutline {};

// Post-update, in game, before the draw order: spawns the outline on its
// first run; then follows the hovered tile, writing translation, DrawOrder
// and visibility only when they differ, and hides it off the game view.
void sync_hover_outline(engine::Res<interaction::hover::MouseHoverState> hover,
                        engine::Query<engine::Mut<engine::Transform>, engine::Mut<map::draw_order::DrawOrder>,
                                      engine::Mut<engine::Visibility>, engine::With<HoverOutline>>
                            outline,
                        engine::Commands commands);

}  // namespace player::hover_feedback
