#pragma once
// The sprite catalogue (sprite.json) and the sheet catalogue (sheets.json):
// their tables, their strict readers and the task bodies that load them.
#include "src/shared/core/sprite_group.hpp"

#include "engine/asset/handle.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace engine::render {
class Image;
}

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

using SheetTexture = engine::asset::Handle<engine::render::Image>;

// A sheet's texture handle, empty until the sheet is first asked for, under
// the sheet's own lock. The lock is held only to test or change this one
// slot, never across another lock or a wait.
class TextureSlot {
public:
    TextureSlot() = default;
    // Copies and moves happen only while a catalogue is built or moved into
    // place; they carry the handle along.
    TextureSlot(const TextureSlot& other) : handle_(other.get()) {}
    TextureSlot(TextureSlot&& other) noexcept : handle_(other.take()) {}
    TextureSlot& operator=(const TextureSlot& other);
    TextureSlot& operator=(TextureSlot&& other) noexcept;

    // The handle, or a null one when the slot is empty.
    SheetTexture get() const;
    bool filled() const { return static_cast<bool>(get()); }
    // Fills an empty slot with load() and returns whether it did; the test
    // and the fill happen under one lock, so concurrent callers load once.
    template <class Load>
    bool fill_if_empty(Load&& load) const {
        std::lock_guard lock(mutex_);
        if (handle_) return false;
        handle_ = load();
        return true;
    }
    // Empties the slot and hands back what it held. Needs exclusive access
    // to the slot's owner, so it takes no lock.
    SheetTexture take() noexcept { return std::exchange(handle_, SheetTexture{}); }

private:
    mutable std::mutex mutex_;
    mutable SheetTexture handle_;
};

// One sprite sheet: an image of grid_size cells, each sprite_size pixels.
struct SheetInfo {
    SheetInfo() = default;
    SheetInfo(std::string name, std::array<float, 2> grid, std::array<float, 2> sprite)
        : sheet_name(std::move(name)), grid_size(grid), sprite_size(sprite) {}

    std::string sheet_name;             // loaded as "sheets/{sheet_name}"
    std::array<float, 2> grid_size{};   // columns, rows
    std::array<float, 2> sprite_size{}; // cell width, height in pixels
    TextureSlot texture_slot;           // empty when the catalogue is read

    // A new reference to the texture. Reach the sheet through
    // Appearances::get_sheet first, which fills the slot: an empty slot here
    // is a programming error and stops the program.
    SheetTexture texture() const;
};

// Looked up by group name on every draw: string views find entries without
// building a string.
struct SheetGroupHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view group) const noexcept { return std::hash<std::string_view>{}(group); }
};
using SheetTable = std::unordered_map<std::string, SheetInfo, SheetGroupHash, std::equal_to<>>;

inline constexpr std::string_view kSpritesPath = "assets/configs/sprite.json";
inline constexpr std::string_view kSheetsPath = "assets/configs/sheets.json";

// Readers of the file contents. Both throw core::assets::CatalogueError: with
// the JSON reader's message for invalid JSON, otherwise naming what is wrong.
// A later entry with an already used key replaces the earlier one.
SpriteTables parse_sprites(std::string_view bytes);
SheetTable parse_sheets(std::string_view bytes);

// Task bodies: read the catalogue at its path under `base`, the working
// directory unless given. An unreadable file fails with
// "Could not read sprites file" or "Could not read sheets file".
SpriteTables load_sprites_file(const std::filesystem::path& base = {});
SheetTable load_sheets_file(const std::filesystem::path& base = {});

}  // namespace core::sprite
