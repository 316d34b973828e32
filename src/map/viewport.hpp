#pragma once
// What the client shows around a view centre, floor by floor, and the
// eviction of what leaves it.
//
// From a centre c, floors 0 to 7 are seen when c stands at or above ground
// (c.z ≤ 7), else floors max(8, c.z − 2) to min(15, c.z + 2). On each seen
// floor the window is 18 columns by 14 rows, c being its ninth column and
// seventh row, shifted one tile right and down for each floor above c's
// (d = c.z − z): x from c.x + d − 8 to c.x + d + 9, y from c.y + d − 6 to
// c.y + d + 7, lower bounds stopping at 0. Bounds are worked out in signed
// 32 bits, so a window reaching past 65535 near the world's far edge simply
// ends there instead of wrapping round to small coordinates.
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/map/position.hpp"
#include "src/map/storage.hpp"
#include "src/shared/player/components.hpp"

#include "engine/ecs/ecs.hpp"

#include <cstdint>
#include <optional>

namespace map::viewport {

using map::position::Position;

// The centre of the last complete map description; none before the first
// one and after a session. The walk confirmation moves it with each
// confirmed step of the player.
struct ViewportCenter {
    std::optional<Position> center;
    friend bool operator==(const ViewportCenter&, const ViewportCenter&) = default;
};

// An inclusive range of floors.
struct FloorRange {
    std::uint8_t first = 0;
    std::uint8_t last = 0;
    bool contains(std::uint8_t z) const { return first <= z && z <= last; }
    friend bool operator==(const FloorRange&, const FloorRange&) = default;
};

// The floors seen from a centre standing on floor `z`; empty (first > last)
// for a floor above 15.
FloorRange visible_floors(std::uint8_t z);

// The tile window of one floor seen from a centre, inclusive, in signed
// coordinates (the upper bounds may pass 65535).
struct TileWindow {
    std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool contains(Position p) const { return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1; }
};
TileWindow floor_window(Position center, std::uint8_t floor);

// Whether `p` is seen from `center`, or from `second` when it is given.
bool is_visible(Position center, std::optional<Position> second, Position p);

// Update stage, in game. When ViewportCenter holds a centre and it or the
// player's Position changed since the last run: every tile seen neither from
// the centre nor from the player loses its items (its position queued in
// ChangedTileQueue when it had any) and is dropped when no creature stands
// on it. Map and ChangedTileQueue count as changed whenever the walk runs.
void evict_outside_viewport(
    engine::Res<ViewportCenter> center,
    engine::Query<const Position&, engine::With<player::components::Player>> player,
    engine::Query<engine::Entity, engine::With<player::components::Player>, engine::Changed<Position>> player_moved,
    engine::ResMut<map::storage::Map> map, engine::ResMut<items::instancing::ChangedTileQueue> changed);

// The update-stage set of the eviction; the item rebuild runs after it, so
// tiles evicted in a frame are redrawn in that frame.
struct ViewportEviction {};

}  // namespace map::viewport
