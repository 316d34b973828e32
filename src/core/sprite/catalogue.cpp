/*
 * Turns the two JSON catalogues into lookup tables and gives each sheet a guarded place for its
 * texture handle. The loaders read a file whole and pass its bytes to the parsers, which check the
 * entries and put the file name in front of the errors these raise. Parsed sheets start with empty
 * slots, so a slot must be filled before SheetInfo::texture() is called.
 */
#include "src/core/sprite/catalogue.hpp"

#include "src/core/assets/catalogue_json.hpp"
#include "src/core/assets/stop.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace core::sprite {

using assets::CatalogueError;
using assets::field;
using nlohmann::json;

namespace {

SharedSpriteGroup shared_group(const json& value) {
    // The group is const from here on, so its holders can share one copy.
    return std::make_shared<const SpriteGroup>(parse_sprite_group(value));
}

// effects and missiles are optional: anything but an array leaves the table empty.
void read_group_table(const json& groups, std::unordered_map<std::uint16_t, SharedSpriteGroup>& table) {
    // For items this return is not reached, since read_sprites has already insisted on an array;
    // it serves effects and missiles.
    if (!groups.is_array()) return;
    for (const json& value : groups) {
        auto group = shared_group(value);
        // std::move only casts here, so group->id can still be read as the key; the pointer itself
        // moves inside the call.
        table.insert_or_assign(group->id, std::move(group));
    }
}

SpriteTables read_sprites(const json& doc) {
    const json& items = field(doc, "items");
    const json& outfits = field(doc, "outfits");
    if (!doc.is_object() || !items.is_array() || !outfits.is_array())
        throw CatalogueError("an object with \"items\" and \"outfits\" arrays is expected");
    SpriteTables t;
    read_group_table(items, t.items);
    for (const json& entry : outfits) {
        auto id = assets::as_unsigned(field(entry, "id"));
        if (!id) throw CatalogueError("an outfit's \"id\" is missing or not an unsigned integer");
        const auto key = static_cast<std::uint16_t>(*id);
        // Errors are caught once the key is known, so a message builds up from the inside: "sprite
        // group 5: ..." becomes "outfit 12: sprite group 5: ...", and parse_sprites then adds
        // "sprite.json: " in front.
        try {
            auto still = shared_group(field(entry, "still_sprite"));
            auto moving = shared_group(field(entry, "moving_sprite"));
            t.outfits.insert_or_assign(key, Outfit{std::move(still), std::move(moving)});
        } catch (const CatalogueError& e) {
            throw CatalogueError(fmt::format("outfit {}: {}", key, e.what()));
        }
    }
    read_group_table(field(doc, "effects"), t.effects);
    read_group_table(field(doc, "missiles"), t.missiles);
    return t;
}

std::array<float, 2> two_unsigned(const json& entry, std::string_view key) {
    const json& v = field(entry, key);
    // The size test must precede the indexing. Elements after the second are ignored.
    if (!v.is_array() || v.size() < 2 || !assets::is_unsigned(v[0]) || !assets::is_unsigned(v[1]))
        throw CatalogueError(fmt::format("\"{}\" needs two unsigned integers", key));
    return {static_cast<float>(v[0].get<std::uint64_t>()), static_cast<float>(v[1].get<std::uint64_t>())};
}

std::string required_string(const json& entry, std::string_view key) {
    const json& v = field(entry, key);
    if (!v.is_string()) throw CatalogueError(fmt::format("\"{}\" is missing or not a string", key));
    return v.get<std::string>();
}

}  // namespace

TextureSlot& TextureSlot::operator=(const TextureSlot& other) {
    if (this != &other) {
        // The other slot is read under its own lock before this one is locked. The two locks are
        // thus not held together, and two slots assigned to each other from two threads cannot
        // deadlock.
        SheetTexture copy = other.get();
        std::lock_guard lock(mutex_);
        handle_ = std::move(copy);
    }
    return *this;
}

TextureSlot& TextureSlot::operator=(TextureSlot&& other) noexcept {
    // Neither slot is locked, so a move needs exclusive access to both.
    if (this != &other) handle_ = other.take();
    return *this;
}

SheetTexture TextureSlot::get() const {
    // The copy is made under the lock; the caller's handle then keeps the image alive even if the
    // slot is emptied later.
    std::lock_guard lock(mutex_);
    return handle_;
}

SheetTexture SheetInfo::texture() const {
    SheetTexture handle = texture_slot.get();
    if (!handle)
        assets::stop_program(std::make_exception_ptr(
            std::logic_error("sprite sheet texture not loaded — access via Appearances::get_sheet")));
    return handle;
}

SpriteTables parse_sprites(std::string_view bytes) {
    // Parsing stands outside the try block, so an error for invalid JSON passes through without a
    // prefix added here.
    json doc = assets::parse_document(bytes);
    try {
        return read_sprites(doc);
    } catch (const CatalogueError& e) {
        throw CatalogueError(fmt::format("sprite.json: {}", e.what()));
    }
}

SheetTable parse_sheets(std::string_view bytes) {
    json doc = assets::parse_document(bytes);
    if (!doc.is_array()) throw CatalogueError("sheets.json: an array of sheets is expected");
    SheetTable sheets;
    for (const json& entry : doc) {
        // One bad entry fails the whole catalogue; no sheet is skipped.
        try {
            SheetInfo sheet;
            sheet.grid_size = two_unsigned(entry, "grid_size");
            sheet.sprite_size = two_unsigned(entry, "sprite_size");
            sheet.sheet_name = required_string(entry, "sheet_name");
            std::string group = required_string(entry, "group");
            // A zero-sized grid or cell would make every cell lookup of the
            // sheet divide by zero or draw nothing, in the middle of a game.
            if (sheet.grid_size[0] == 0 || sheet.grid_size[1] == 0 || sheet.sprite_size[0] == 0 ||
                sheet.sprite_size[1] == 0)
                throw CatalogueError(fmt::format("sheet group \"{}\" has a zero grid or sprite size", group));
            sheets.insert_or_assign(std::move(group), std::move(sheet));
        } catch (const CatalogueError& e) {
            throw CatalogueError(fmt::format("sheets.json: {}", e.what()));
        }
    }
    return sheets;
}

SpriteTables load_sprites_file(const std::filesystem::path& base) {
    // Joining to an empty base leaves the path relative, hence the working directory by default.
    auto bytes = assets::read_whole_file(base / kSpritesPath);
    if (!bytes) throw CatalogueError("Could not read sprites file");
    return parse_sprites(*bytes);
}

SheetTable load_sheets_file(const std::filesystem::path& base) {
    auto bytes = assets::read_whole_file(base / kSheetsPath);
    if (!bytes) throw CatalogueError("Could not read sheets file");
    return parse_sheets(*bytes);
}

}  // namespace core::sprite
