#pragma once
// Appearances: the sprite and sheet catalogues as one read-only resource,
// with the sheets' textures loaded on first use.
#include "src/core/sprite/catalogue.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::asset {
class AssetServer;
}

namespace core::sprite {

// A sheet whose texture slot is filled (its image may still be loading).
struct LoadedSheet {
    std::string_view group;
    const SheetInfo* sheet;
};

struct Appearances {
    SheetTable sheets;
    std::unordered_map<std::uint16_t, SharedSpriteGroup> items;
    std::unordered_map<std::uint16_t, Outfit> outfits;
    std::unordered_map<std::uint16_t, SharedSpriteGroup> effects;
    std::unordered_map<std::uint16_t, SharedSpriteGroup> missiles;
    // The engine's asset loader, for sheet textures. It is a resource of the
    // world that outlives Appearances, and is only called from the frame's
    // systems, which the engine runs one at a time.
    engine::asset::AssetServer* loader = nullptr;

    Appearances() = default;
    Appearances(SheetTable sheet_table, SpriteTables tables, engine::asset::AssetServer* asset_loader = nullptr);

    // The sprite group of an item id. An id without one is a catalogue error
    // and fails with "item {id} is in items.json but missing from sprite.json";
    // the start-up cross-check makes that unreachable during a game.
    SharedSpriteGroup get(std::uint16_t item_id) const;

    // The sheet of a group, its texture requested from the loader the first
    // time it is asked for (or the first time after an eviction): the image
    // "sheets/{sheet_name}" is kept on the GPU only. A group missing from the
    // sheet catalogue throws CatalogueError; the start-up cross-check makes
    // that unreachable for the catalogues' own groups.
    const SheetInfo& get_sheet(std::string_view group) const;

    // Every sheet whose texture slot is filled, in no promised order.
    std::vector<LoadedSheet> loaded_sheets() const;

    // Empties the sheet's slot and drops its handle, giving back the
    // sheet_name when a handle was released; nothing for an unknown group
    // or an empty slot. The image goes once its other holders let go.
    std::optional<std::string> evict_sheet(std::string_view group);
};

}  // namespace core::sprite
