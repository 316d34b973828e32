/*
 * Decides which floors are visible around the player and applies that to one parent entity per
 * floor. Roofs are searched upwards from the player's tile and its open neighbours, and each one
 * found can only raise the first shown floor. The last applied range is remembered between runs,
 * so visibilities are queued only when the result differs.
 */
#include "src/map/floors.hpp"

#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

#include <algorithm>

namespace map::floors {

using core::items::ItemFlag;

namespace {

// Held by the Map with no item blocking sight (a held empty tile is open).
bool see_through(const map::storage::Map& map, Position p) {
    const map::storage::Tile* t = map.tile(p);
    // A tile the map does not hold counts as closed, so such a neighbour starts no search.
    if (!t) return false;
    return std::none_of(t->items.begin(), t->items.end(),
                        [](const auto& item) { return item->config->has(ItemFlag::BlockSight); });
}

bool covers(const map::storage::Map& map, Position p, bool free_view) {
    const map::storage::Tile* t = map.tile(p);
    if (!t || t->items.empty()) return false;
    const core::items::ItemConfig& bottom = *t->items.front()->config;
    if (bottom.has(ItemFlag::DontHide)) return false;
    if (bottom.has(ItemFlag::IsGround)) return true;
    // A bottom item that is not ground and lets sight through, such as one without BlockSight,
    // covers only when the view is free.
    return bottom.has(ItemFlag::Bottom) && (free_view || bottom.has(ItemFlag::BlockSight));
}

}  // namespace

FloorRange shown_floors(const map::storage::Map& map, Position p) {
    FloorRange range = map::viewport::visible_floors(p.z);
    if (range.first > range.last) return range;
    int first = range.first;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            // The nearest floor that can cover is p.z - 1, which makes `first` equal to p.z; no
            // further start tile could raise it, so the search ends.
            if (first >= p.z) return {static_cast<std::uint8_t>(first), range.last};
            const int sx = p.x + dx, sy = p.y + dy;
            if (sx < 0 || sx > 65535 || sy < 0 || sy > 65535) continue;
            const Position s{static_cast<std::uint16_t>(sx), static_cast<std::uint16_t>(sy), p.z};
            const bool open = see_through(map, s);
            const bool own = dx == 0 && dy == 0;
            const bool orthogonal = (dx == 0) != (dy == 0);
            // Diagonal neighbours never start a search, while the player's own tile does so even
            // when closed.
            if (!own && !(orthogonal && open)) continue;
            for (int k = 1;; ++k) {
                const int f = p.z - k;
                // Floors above the current `first` are already hidden, so only nearer ones are
                // worth testing. The coordinate limits keep the casts below from wrapping.
                if (f < 0 || f < first || sx + k > 65535 || sy + k > 65535) break;
                const auto z = static_cast<std::uint8_t>(f);
                const Position above{s.x, s.y, z};
                const Position over{static_cast<std::uint16_t>(sx + k), static_cast<std::uint16_t>(sy + k), z};
                // Exactly one of the two calls gets a free view. From (100, 100, 7) with k = 2
                // they judge (100, 100, 5) and (102, 102, 5); if either covers, `first` becomes 6
                // and floors 0 to 5 are hidden.
                if (covers(map, above, !open) || covers(map, over, open)) {
                    first = f + 1;
                    break;
                }
            }
        }
    }
    return {static_cast<std::uint8_t>(first), range.last};
}

void setup_floors(engine::Commands commands) {
    FloorEntities floors;
    // The array index is the floor number, which update_floors_visibility relies on when it looks
    // up floors[z].
    for (auto& floor : floors.floors) floor = commands.spawn(engine::Transform{}).id();
    commands.insert_resource(floors);
}

void update_floors_visibility(engine::Query<const Position&, engine::With<player::components::Player>> player,
                              engine::Res<FloorEntities> floors, engine::Res<map::storage::Map> map,
                              engine::Local<std::optional<FloorRange>> applied, engine::Commands commands) {
    const Position* at = player.single();
    if (!at) {
        applied->reset();
        return;
    }
    const FloorRange range = shown_floors(*map, *at);
    // After a reset the optional is empty and equals no range, so the next player's floors are
    // applied even if the range is the same as before.
    if (*applied == range) return;
    for (std::uint8_t z = 0; z < map::position::kFloorCount; ++z)
        commands.entity(floors->floors[z])
            .insert(range.contains(z) ? engine::Visibility::Visible : engine::Visibility::Hidden);
    *applied = range;
}

}  // namespace map::floors
