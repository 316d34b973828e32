/*
 * Walks the loaded catalogues and throws at the first broken link between them. It looks up a
 * sprite group for each item, then a sheet for each item, outfit, effect and missile group.
 * Nothing is returned or changed, so coming back at all means the links hold.
 */
#include "src/core/assets/cross_check.hpp"

#include "src/core/assets/catalogue_json.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace core::assets {

namespace {

// An unordered_map iterates in no fixed order; without the sort, a pack with two faults could name
// a different one on each run.
template <class Map>
std::vector<typename Map::key_type> sorted_keys(const Map& map) {
    std::vector<typename Map::key_type> keys;
    keys.reserve(map.size());
    for (const auto& [key, value] : map) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

void check_sheet(const sprite::Appearances& a, const sprite::SpriteGroup& g, std::string_view table,
                 std::uint16_t key) {
    if (!a.sheets.contains(g.group))
        throw CatalogueError(fmt::format("{} {} in sprite.json names sheet group \"{}\", which is missing from sheets.json",
                                         table, key, g.group));
}

void check_table(const sprite::Appearances& a, const std::unordered_map<std::uint16_t, sprite::SharedSpriteGroup>& t,
                 std::string_view table) {
    for (auto key : sorted_keys(t)) check_sheet(a, *t.at(key), table, key);
}

}  // namespace

void check_catalogues(const sprite::Appearances& appearances, const items::ItemConfigs& items) {
    // The result is dropped: the lookup is made for the exception it throws when the item has no
    // sprite group.
    for (auto id : sorted_keys(items.table())) appearances.get(id);
    check_table(appearances, appearances.items, "item");
    for (auto key : sorted_keys(appearances.outfits)) {
        const auto& outfit = appearances.outfits.at(key);
        check_sheet(appearances, *outfit.still, "outfit", key);
        check_sheet(appearances, *outfit.moving, "outfit", key);
    }
    check_table(appearances, appearances.effects, "effect");
    check_table(appearances, appearances.missiles, "missile");
}

}  // namespace core::assets
