/*
 * Answers catalogue lookups and controls when sheet textures are held. get_sheet fills a sheet's
 * slot on demand, loaded_sheets lists the filled ones and evict_sheet empties one, after which the
 * next get_sheet requests the image again. The sheet entries stay in the table throughout; only
 * their texture handles come and go.
 */
#include "src/core/sprite/appearances.hpp"

#include "src/core/assets/catalogue_json.hpp"
#include "src/core/sprite/numbering.hpp"

#include "engine/asset/asset_server.hpp"
#include "engine/render/image.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <stdexcept>

namespace core::sprite {

Appearances::Appearances(SheetTable sheet_table, SpriteTables tables, engine::asset::AssetServer* asset_loader)
    : sheets(std::move(sheet_table)),
      items(std::move(tables.items)),
      outfits(std::move(tables.outfits)),
      effects(std::move(tables.effects)),
      missiles(std::move(tables.missiles)),
      loader(asset_loader) {}

SharedSpriteGroup Appearances::get(std::uint16_t item_id) const {
    auto it = items.find(item_id);
    if (it == items.end())
        throw assets::CatalogueError(fmt::format("item {} is in items.json but missing from sprite.json", item_id));
    return it->second;
}

const SheetInfo& Appearances::get_sheet(std::string_view group) const {
    auto it = sheets.find(group);
    if (it == sheets.end())
        throw assets::CatalogueError(fmt::format("sheet group \"{}\" is missing from sheets.json", group));
    const SheetInfo& sheet = it->second;
    // The slot's handle is mutable, so this const method can fill it. The callback runs only for
    // an empty slot, so a null loader matters only then.
    sheet.texture_slot.fill_if_empty([&] {
        if (!loader) throw std::logic_error("Appearances has no asset loader to load sheets with");
        return loader->load<engine::render::Image>(fmt::format("sheets/{}", sheet.sheet_name),
                                                   engine::asset::LoadSettings{.gpu_only = true});
    });
    return sheet;
}

std::vector<LoadedSheet> Appearances::loaded_sheets() const {
    std::vector<LoadedSheet> loaded;
    // The results point into the sheet table, so they hold only as long as its entries do.
    for (const auto& [group, sheet] : sheets)
        if (sheet.texture_slot.filled()) loaded.push_back({group, &sheet});
    return loaded;
}

std::optional<std::string> Appearances::evict_sheet(std::string_view group) {
    auto it = sheets.find(group);
    if (it == sheets.end()) return std::nullopt;
    // take() does not lock, so no other thread may be using this slot now.
    if (!it->second.texture_slot.take()) return std::nullopt;
    return it->second.sheet_name;
}

Cell sprite_cell(std::uint32_t sprite_id, const SheetInfo& sheet) {
    // Counts are truncated; a width beyond 32 bits saturates instead of
    // overflowing the conversion.
    const float columns = sheet.grid_size[0];
    // The limit is 2^32, the first float too large for the cast.
    const std::uint32_t count = columns >= 4294967296.0f ? UINT32_MAX : static_cast<std::uint32_t>(columns);
    return sprite_cell(sprite_id, count);
}

}  // namespace core::sprite
