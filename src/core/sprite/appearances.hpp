#pragma once
// Appearances: the sprite and sheet catalogues as one read-only resource.
#include "src/core/sprite/catalogue.hpp"

#include <cstdint>

namespace core::sprite {

struct Appearances {
    SheetTable sheets;
    std::unordered_map<std::uint16_t, SharedSpriteGroup> items;
    std::unordered_map<std::uint16_t, Outfit> outfits;
    std::unordered_map<std::uint16_t, SharedSpriteGroup> effects;
    std::unordered_map<std::uint16_t, SharedSpriteGroup> missiles;

    Appearances() = default;
    Appearances(SheetTable sheet_table, SpriteTables tables);

    // The sprite group of an item id. An id without one is a catalogue error
    // and fails with "item {id} is in items.json but missing from sprite.json";
    // the start-up cross-check makes that unreachable during a game.
    SharedSpriteGroup get(std::uint16_t item_id) const;
};

}  // namespace core::sprite
