#pragma once
// Draw order: every world sprite is flat, so which one covers which is
// decided by the z of its translation alone. Each world entity says on which
// tile it sits, in which depth band and at which sub-position inside the
// tile; the depth is computed from that relative to the player's view, so
// the spawning and moving code never deals in depths itself.
//
// From back to front: floor (upper floors over lower ones), band within the
// floor (objects over ground), screen row (south over north), screen column
// (east over west), then the sub-order inside the tile cell. With the origin
// (ox, oy, oz) = (player x − 8, player y − 6, player z) and the tile
// (x, y, z), all in signed integers:
//
//   dz   = z − oz
//   row  = clamp(dz + (y − oy) + 2, 0, 17)      col = clamp(dz + (x − ox) + 2, 0, 21)
//   f    = max(15 − z, 0)                       (floor 0 gets band 15, floor 15 band 0)
//   cell = 22 · ((3·f + layer) · 18 + row) + col
//   depth = cell · 256 + sub                    (always below 4,866,048, exact in f32)
//
// So each floor owns three bands of 18 × 22 cells (the 18 × 14 view with a
// margin for two floors up and down, one tile up and left per floor up), and
// each cell 256 sub-steps; anything outside the view lands on an edge cell.
#include "src/map/position.hpp"
#include "src/shared/map/draw_order.hpp"
#include "src/shared/player/components.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/transform/transform.hpp"

#include <cstdint>
#include <string_view>

namespace map::draw_order {

// The view's top-left tile and floor, following the player.
struct DrawOrigin {
    std::int32_t x = 0;  // player x − 8
    std::int32_t y = 0;  // player y − 6
    std::uint8_t z = 0;  // the player's floor
    friend bool operator==(const DrawOrigin&, const DrawOrigin&) = default;
};

// The first depth beyond every possible one; the game camera's far plane.
inline constexpr float kDepthBound = 4866048.0f;

// The translation z of an entity with `order` seen from `origin`.
float depth(const DrawOrder& order, const DrawOrigin& origin);

// Post-update, in DrawOrderSet: the origin from the player's Position when it
// changed, written only when it differs.
void update_draw_origin(
    engine::Query<const position::Position&, engine::With<player::components::Player>,
                  engine::Changed<position::Position>>
        player,
    engine::ResMut<DrawOrigin> origin);

// Post-update, in DrawOrderSet after update_draw_origin: the depth into the
// translation's z of every entity whose DrawOrder was added or changed, or of
// every one when the origin changed; z is written (and the translation marked
// changed) only where it differs.
void apply_draw_order(engine::Res<DrawOrigin> origin,
                      engine::Query<const DrawOrder&, engine::Mut<engine::Transform>> all,
                      engine::Query<const DrawOrder&, engine::Mut<engine::Transform>, engine::Changed<DrawOrder>> changed);

}  // namespace map::draw_order
