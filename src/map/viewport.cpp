/*
 * Decides which tiles can be seen and drops the rest from the map. Each floor has its own window,
 * shifted by its distance from the centre's floor, and a tile counts as visible when either the
 * stored centre or the player's own position sees it. The sweep is skipped unless one of the two
 * changed.
 */
#include "src/map/viewport.hpp"

#include <algorithm>

namespace map::viewport {

FloorRange visible_floors(std::uint8_t z) {
    if (z <= 7) return {0, 7};
    const int first = std::max(8, z - 2);
    const int last = std::min(15, z + 2);
    // Reached from floor 18 on, where first is 16 and last is 15; the range is then empty.
    if (first > last) return {1, 0};
    return {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last)};
}

TileWindow floor_window(Position center, std::uint8_t floor) {
    // Signed, as floors with a higher number shift the other way. From (100, 100, 7), floor 5 has
    // shift 2 and spans x 94 to 111 and y 96 to 109.
    const std::int32_t d = std::int32_t{center.z} - std::int32_t{floor};
    const std::int32_t cx = std::int32_t{center.x} + d;
    const std::int32_t cy = std::int32_t{center.y} + d;
    return {std::max(cx - 8, 0), std::max(cx + 9, 0), std::max(cy - 6, 0), std::max(cy + 7, 0)};
}

namespace {
bool seen_from(Position c, Position p) { return visible_floors(c.z).contains(p.z) && floor_window(c, p.z).contains(p); }
}  // namespace

bool is_visible(Position center, std::optional<Position> second, Position p) {
    return seen_from(center, p) || (second && seen_from(*second, p));
}

void evict_outside_viewport(
    engine::Res<ViewportCenter> center,
    engine::Query<const Position&, engine::With<player::components::Player>> player,
    engine::Query<engine::Entity, engine::With<player::components::Player>, engine::Changed<Position>> player_moved,
    engine::ResMut<map::storage::Map> map, engine::ResMut<items::instancing::ChangedTileQueue> changed) {
    if (!center->center) return;
    const Position* player_at = player.single();
    const bool moved = player_at && !player_moved.is_empty();
    if (!center.is_changed() && !moved) return;

    const Position c = *center->center;
    const std::optional<Position> second = player_at ? std::optional<Position>(*player_at) : std::nullopt;
    auto& tiles = map.edit().tiles;
    auto& queue = changed.edit();
    for (auto it = tiles.begin(); it != tiles.end();) {
        if (is_visible(c, second, it->first)) {
            ++it;
            continue;
        }
        if (!it->second.items.empty()) {
            it->second.items.clear();
            queue.push(it->first);
        }
        // A tile with creatures stays, without its items, so that their recorded positions still
        // lead to their stack.
        it = it->second.agents.empty() ? tiles.erase(it) : std::next(it);
    }
}

}  // namespace map::viewport
