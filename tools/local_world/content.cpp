/*
 * Builds the Content from two JSON catalogues. The item list becomes a map of kinds keyed by id,
 * with unusable entries skipped; then the names the world depends on are looked up in the parsed
 * JSON and their ids stored in fixed fields. The two passes differ in strictness: a bad entry is
 * passed over, but a required name without a usable id throws and no Content is returned.
 */
#include "tools/local_world/content.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace local_world {

namespace {

using nlohmann::json;

// A file that cannot be opened and one that cannot be parsed both end as a runtime_error carrying
// the path, so callers need not know the JSON library's exceptions.
json read_json(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(fmt::format("cannot read {}", path.string()));
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw std::runtime_error(fmt::format("{} is not valid JSON: {}", path.string(), e.what()));
    }
}

// A missing key and a value that is not a boolean both read as false; a number such as 1 does not
// count as true.
bool flag(const json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

// Accepts non-negative JSON integers; a negative number, a fraction, a string or a missing key
// gives none.
template <class T>
std::optional<T> number(const json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_unsigned()) return std::nullopt;
    return static_cast<T>(it->get<std::uint64_t>());
}

std::optional<std::uint16_t> id_of(const json& entry) {
    // Read at 64 bits so that the range test sees the whole value: 65536 narrowed first would pass
    // as 0. The largest id accepted is 65534.
    auto id = number<std::uint64_t>(entry, "id");
    if (!id || *id >= 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(*id);
}

// The id of the entry of `table` named `name`.
std::uint16_t named(const std::filesystem::path& file, const json& table, const char* what, const char* name) {
    if (table.is_array())
        for (const auto& entry : table) {
            auto n = entry.find("name");
            // An entry with the right name but no usable id does not end the search; a later entry
            // of that name may still match.
            if (n != entry.end() && n->is_string() && *n == name)
                if (auto id = id_of(entry)) return *id;
        }
    throw std::runtime_error(fmt::format("{} has no {} named {:?}", file.string(), what, name));
}

}  // namespace

const ItemKind& Content::kind(std::uint16_t id) const {
    // One shared default kind answers for ids not in the map, so the returned reference outlives
    // the call and callers need no null check. It has id 0, an empty name and can be walked on.
    static const ItemKind unknown{};
    auto it = items.find(id);
    return it == items.end() ? unknown : it->second;
}

Content load_content(const std::filesystem::path& assets) {
    const auto items_file = assets / "configs" / "items.json";
    const auto sprites_file = assets / "configs" / "sprite.json";
    const json items = read_json(items_file);
    const json sprites = read_json(sprites_file);
    if (!items.is_array()) throw std::runtime_error(fmt::format("{} is not a list of items", items_file.string()));
    if (!sprites.is_object()) throw std::runtime_error(fmt::format("{} is not an object", sprites_file.string()));

    Content c;
    for (const auto& entry : items) {
        auto id = id_of(entry);
        if (!id) continue;
        ItemKind k;
        k.id = *id;
        if (auto n = entry.find("name"); n != entry.end() && n->is_string()) k.name = n->get<std::string>();
        k.is_ground = flag(entry, "is_ground");
        // A catalogue entry without this key gets false here, although ItemKind's own default is
        // true; the same goes for can_move.
        k.can_walk = flag(entry, "can_walk");
        k.can_move = flag(entry, "can_move");
        k.can_take = flag(entry, "can_take");
        k.cumulative = flag(entry, "cumulative");
        k.is_container = flag(entry, "is_container");
        k.usable = flag(entry, "usable");
        k.liquid_container = flag(entry, "liquid_container");
        k.liquid_pool = flag(entry, "liquid_pool");
        k.block_sight = flag(entry, "block_sight");
        k.rune = flag(entry, "rune");
        k.ground_speed = number<std::uint16_t>(entry, "ground_speed");
        k.slot = number<std::uint8_t>(entry, "slot");
        c.items[k.id] = std::move(k);
    }
    auto item = [&](const char* name) { return named(items_file, items, "item", name); };
    // The values fill the struct in declaration order, so this list must follow the field order in
    // Content. The fields share one type, so swapping two names would compile and silently swap
    // their ids.
    c.item = {item("grass"),       item("stone floor"), item("sand"),         item("water"),       item("roof"),
              item("stone wall"),  item("stone pillar"), item("wooden table"), item("gold coin"),   item("flask"),
              item("pool"),        item("backpack"),    item("energy rune"),  item("wooden chest"), item("corpse"),
              item("apple"),       item("short sword"), item("ladder"),       item("trapdoor")};
    // Stands in for a missing table, so that the lookup fails with the name it wanted instead of
    // dereferencing end(). It is a named local because `table` returns a reference to it.
    const json empty = json::array();
    auto table = [&](const char* key) -> const json& {
        auto it = sprites.find(key);
        return it == sprites.end() ? empty : *it;
    };
    auto outfit = [&](const char* name) { return named(sprites_file, table("outfits"), "outfit", name); };
    auto effect = [&](const char* name) { return named(sprites_file, table("effects"), "effect", name); };
    auto missile = [&](const char* name) { return named(sprites_file, table("missiles"), "missile", name); };
    c.outfit = {outfit("citizen"), outfit("knight"), outfit("merchant"), outfit("goblin")};
    c.effect = {effect("sparkle"), effect("poison cloud"), effect("blood hit")};
    c.missile = {missile("arrow"), missile("fire bolt")};
    return c;
}

}  // namespace local_world
