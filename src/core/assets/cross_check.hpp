#pragma once
// The start-up consistency check between the catalogues. Each catalogue is
// read on its own, so nothing else ties an item to its sprite group or a
// sprite group to its sheet; without this check a broken pack would surface
// as a failed lookup in the middle of a game instead of at start-up.
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"

namespace core::assets {

// Throws CatalogueError for the first of: an item of items.json without a
// sprite group ("item {id} is in items.json but missing from sprite.json"),
// or a sprite group whose sheet group is missing from sheets.json.
// Items are checked in ascending id order so the message is reproducible.
void check_catalogues(const sprite::Appearances& appearances, const items::ItemConfigs& items);

}  // namespace core::assets
