#pragma once
// The sprite catalogue (sprite.json) and the sheet catalogue (sheets.json):
// their tables, their strict readers and the task bodies that load them.
#include "src/core/sprite/sprite_group.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace core::sprite {

// The still and the moving frame group of one outfit.
struct Outfit {
    SharedSpriteGroup still;
    SharedSpriteGroup moving;
};

// The four tables of sprite.json, keyed by the protocol's u16 ids.
struct SpriteTables {
    std::unordered_map<std::uint16_t, SharedSpriteGroup> items;
    std::unordered_map<std::uint16_t, Outfit> outfits;
    std::unordered_map<std::uint16_t, SharedSpriteGroup> effects;
    std::unordered_map<std::uint16_t, SharedSpriteGroup> missiles;
};

// One sprite sheet: an image of grid_size cells, each sprite_size pixels.
struct SheetInfo {
    std::string sheet_name;             // loaded as "sheets/{sheet_name}"
    std::array<float, 2> grid_size{};   // columns, rows
    std::array<float, 2> sprite_size{}; // cell width, height in pixels

    // TEXTURE SLOT: the lazily loaded texture handle under this sheet's own
    // lock goes here once the asset loader is wired in; it starts empty.
};

using SheetTable = std::unordered_map<std::string, SheetInfo>;

inline constexpr std::string_view kSpritesPath = "assets/configs/sprite.json";
inline constexpr std::string_view kSheetsPath = "assets/configs/sheets.json";

// Readers of the file contents. Both throw core::assets::CatalogueError: with
// the JSON reader's message for invalid JSON, otherwise naming what is wrong.
// A later entry with an already used key replaces the earlier one.
SpriteTables parse_sprites(std::string_view bytes);
SheetTable parse_sheets(std::string_view bytes);

// Task bodies: read the catalogue relative to the working directory.
// An unreadable file fails with "Could not read sprites file" or
// "Could not read sheets file".
SpriteTables load_sprites_file();
SheetTable load_sheets_file();

}  // namespace core::sprite
