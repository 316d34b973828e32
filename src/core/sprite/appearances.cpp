#include "src/core/sprite/appearances.hpp"

#include "src/core/assets/catalogue_json.hpp"
#include "src/core/sprite/numbering.hpp"

#include <fmt/format.h>

#include <cstdint>

namespace core::sprite {

Appearances::Appearances(SheetTable sheet_table, SpriteTables tables)
    : sheets(std::move(sheet_table)),
      items(std::move(tables.items)),
      outfits(std::move(tables.outfits)),
      effects(std::move(tables.effects)),
      missiles(std::move(tables.missiles)) {}

SharedSpriteGroup Appearances::get(std::uint16_t item_id) const {
    auto it = items.find(item_id);
    if (it == items.end())
        throw assets::CatalogueError(fmt::format("item {} is in items.json but missing from sprite.json", item_id));
    return it->second;
}

Cell sprite_cell(std::uint32_t sprite_id, const SheetInfo& sheet) {
    // Counts are truncated; a width beyond 32 bits saturates instead of
    // overflowing the conversion.
    const float columns = sheet.grid_size[0];
    const std::uint32_t count = columns >= 4294967296.0f ? UINT32_MAX : static_cast<std::uint32_t>(columns);
    return sprite_cell(sprite_id, count);
}

}  // namespace core::sprite
