/*
 * Applies map messages from the network to the stored map and the minimap, and queues the touched
 * positions for drawing. Both observers go through record_tile and queue a position only after it
 * reports success, so the queue never receives a tile that was refused here. A full description
 * also moves the viewport centre, but only as its last step.
 */
#include "src/map/events.hpp"

#include "src/logging/target.hpp"

#include <cstddef>

namespace map::events {

namespace {
auto logger() { return logging::target<"map::events">(); }
}  // namespace

void on_describe_map(engine::Trigger<network::events::DescribeMap> event,
                     engine::Res<core::items::ItemConfigs> configs, engine::ResMut<map::storage::Map> map,
                     engine::ResMut<items::instancing::ChangedTileQueue> changed,
                     engine::ResMut<map::minimap::MinimapData> minimap,
                     engine::ResMut<map::viewport::ViewportCenter> center, engine::Commands commands) {
    using network::messages::kMapBlockColumns;
    using network::messages::kMapBlockRows;
    const auto& message = *event;
    // Both floors are checked before anything is edited, so a dropped message leaves map, queue,
    // minimap and centre as they were.
    if (message.floor > map::minimap::kMaxFloor || message.center.z > map::minimap::kMaxFloor) {
        logger()->warn("map description of floor {} around {} lies on no floor the client keeps; dropped",
                       message.floor, map::position::tile_form(message.center));
        return;
    }
    const map::viewport::TileWindow w = map::viewport::floor_window(message.center, message.floor);
    const auto& tiles = *message.tiles;
    auto& store = map.edit();
    auto& queue = changed.edit();
    auto& cells = minimap.edit();
    for (std::size_t r = 0; r < kMapBlockRows; ++r) {
        const std::int32_t y = w.y0 + static_cast<std::int32_t>(r);
        // Coordinates are summed as 32-bit values so that passing 65535 is noticed before the
        // narrowing cast: with x0 = 65530, column 6 gives 65536 and ends the row instead of
        // wrapping to 0.
        if (y > w.y1 || y > 65535) break;
        for (std::size_t c = 0; c < kMapBlockColumns; ++c) {
            const std::int32_t x = w.x0 + static_cast<std::int32_t>(c);
            if (x > w.x1 || x > 65535) break;
            const map::position::Position p{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                                            message.floor};
            // The index uses the full row width even when a row was cut short, so the next row
            // still starts at its own first tile. Returning here also skips the centre update
            // below.
            if (!map::minimap::record_tile(tiles[r * kMapBlockColumns + c], p, store, *configs, cells, commands))
                return;
            queue.push(p);
        }
    }
    center.set_if_neq(map::viewport::ViewportCenter{message.center});
}

void on_tile_changed(engine::Trigger<network::events::TileChanged> event,
                     engine::Res<core::items::ItemConfigs> configs, engine::ResMut<map::storage::Map> map,
                     engine::ResMut<items::instancing::ChangedTileQueue> changed,
                     engine::ResMut<map::minimap::MinimapData> minimap, engine::Commands commands) {
    if (map::minimap::record_tile(event->items, event->position, map.edit(), *configs, minimap.edit(), commands))
        changed.edit().push(event->position);
}

}  // namespace map::events
