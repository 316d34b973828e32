#pragma once
// The white outline around the tile under the pointer, and the Hovered
// marker on the creature under it.
#include "src/shared/agent/components.hpp"
#include "src/map/draw_order.hpp"
#include "src/map/storage.hpp"
#include "src/player/interaction/hover.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace player::hover_feedback {

// On the single outline entity.
struct HoverOutline {};

// Update, in game: Hovered on the hovered creature's entity only (taken off
// the others first, added only where missing).
void sync_hovered_marker(engine::Res<interaction::hover::MouseHoverState> hover, engine::Res<map::storage::Map> map,
                         engine::Query<engine::Entity, engine::With<agent::components::Hovered>> marked,
                         engine::Commands commands);

// Post-update, in game, before the draw order: spawns the outline on its
// first run; then follows the hovered tile, writing translation, DrawOrder
// and visibility only when they differ, and hides it off the game view.
void sync_hover_outline(engine::Res<interaction::hover::MouseHoverState> hover,
                        engine::Query<engine::Mut<engine::Transform>, engine::Mut<map::draw_order::DrawOrder>,
                                      engine::Mut<engine::Visibility>, engine::With<HoverOutline>>
                            outline,
                        engine::Commands commands);

}  // namespace player::hover_feedback
