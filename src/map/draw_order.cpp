/*
 * Turns a tile position, layer and sub-order into one z value relative to the player's view. The
 * origin has to be updated before the depths are applied, because a changed origin decides whether
 * every entity is recomputed or only those with a changed DrawOrder.
 */
#include "src/map/draw_order.hpp"

#include <algorithm>

namespace map::draw_order {

float depth(const DrawOrder& order, const DrawOrigin& origin) {
    const std::int64_t dz = std::int64_t{order.tile.z} - origin.z;
    // Signed 64-bit arithmetic lets differences go negative before clamping. With the origin at
    // (92, 94, 7), tile (100, 100, 7) gets row 8 and column 10; in layer 1 its f of 8 gives cell
    // 22 · (25 · 18 + 8) + 10 = 10086.
    const std::int64_t row = std::clamp<std::int64_t>(dz + (order.tile.y - std::int64_t{origin.y}) + 2, 0, 17);
    const std::int64_t col = std::clamp<std::int64_t>(dz + (order.tile.x - std::int64_t{origin.x}) + 2, 0, 21);
    const std::int64_t f = std::max<std::int64_t>(15 - std::int64_t{order.tile.z}, 0);
    const std::int64_t cell = 22 * ((3 * f + order.layer) * 18 + row) + col;
    return static_cast<float>(cell * 256) + order.sub;
}

void update_draw_origin(
    engine::Query<const position::Position&, engine::With<player::components::Player>,
                  engine::Changed<position::Position>>
        player,
    engine::ResMut<DrawOrigin> origin) {
    const position::Position* at = player.single();
    // Without a single player whose position changed, the last origin stays in force.
    if (!at) return;
    origin.set_if_neq(DrawOrigin{std::int32_t{at->x} - 8, std::int32_t{at->y} - 6, at->z});
}

namespace {
void write_depth(const DrawOrder& order, engine::Mut<engine::Transform>& transform, const DrawOrigin& origin) {
    const float z = depth(order, origin);
    // A NaN z compares unequal too, so it is always replaced.
    if (!(transform->translation.z == z)) transform.edit().translation.z = z;
}
}  // namespace

void apply_draw_order(engine::Res<DrawOrigin> origin,
                      engine::Query<const DrawOrder&, engine::Mut<engine::Transform>> all,
                      engine::Query<const DrawOrder&, engine::Mut<engine::Transform>, engine::Changed<DrawOrder>> changed) {
    // A new origin shifts the depth of entities that did not change themselves, so the changed
    // query alone would leave theirs stale.
    if (origin.is_changed())
        all.for_each([&](const DrawOrder& order, engine::Mut<engine::Transform> t) { write_depth(order, t, *origin); });
    else
        changed.for_each([&](const DrawOrder& order, engine::Mut<engine::Transform> t) { write_depth(order, t, *origin); });
}

}  // namespace map::draw_order
