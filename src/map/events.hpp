#pragma once
// The map observers: the server describes the world around the player floor
// by floor (DescribeMap: 14 rows of 18 tiles of one floor) and sends single
// tiles whose contents changed (TileChanged). Both store their tiles through
// record_tile and queue each stored position for the item drawing.
#include "src/shared/core/item_config.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/map/minimap.hpp"
#include "src/map/storage.hpp"
#include "src/map/viewport.hpp"
#include "src/network/events/events.hpp"

#include "engine/ecs/ecs.hpp"

namespace map::events {

// Wire tile r·18 + c of a description goes to column x0 + c, row y0 + r of
// the floor's view window (viewport.hpp) around the description's centre;
// tiles past the window's end (where a lower bound stopped at 0, or beyond
// coordinate 65535) are not stored. Rows are stored top to bottom, each left
// to right, and queued in that order. An unknown item stops the description
// at that tile: what came before stays stored and queued, the rest and the
// centre are dropped. Otherwise ViewportCenter becomes the centre (written
// only when it differs). A description naming a floor above 15 is dropped.
void on_describe_map(engine::Trigger<network::events::DescribeMap> event,
                     engine::Res<core::items::ItemConfigs> configs, engine::ResMut<map::storage::Map> map,
                     engine::ResMut<items::instancing::ChangedTileQueue> changed,
                     engine::ResMut<map::minimap::MinimapData> minimap,
                     engine::ResMut<map::viewport::ViewportCenter> center, engine::Commands commands);

// Stores the tile wherever it lies (in view or not) and queues it.
void on_tile_changed(engine::Trigger<network::events::TileChanged> event,
                     engine::Res<core::items::ItemConfigs> configs, engine::ResMut<map::storage::Map> map,
                     engine::ResMut<items::instancing::ChangedTileQueue> changed,
                     engine::ResMut<map::minimap::MinimapData> minimap, engine::Commands commands);

}  // namespace map::events
