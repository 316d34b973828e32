/*
 * Reads the item catalogue from JSON into a table of shared, immutable ItemConfig records keyed by
 * item id, and answers lookups on it. load_items_file reads the bytes and parse_items builds the
 * table through read_entry. Reading is all or nothing: one bad entry throws CatalogueError out of
 * the whole load. Lookups do not throw for an unknown id but report it as an empty result.
 */
#include "src/shared/core/item_config.hpp"

#include "src/logging/target.hpp"
#include "src/core/assets/catalogue_json.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace core::items {

using assets::as_unsigned;
using assets::CatalogueError;
using assets::field;
using nlohmann::json;

bool ItemConfig::has(ItemFlag flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

SharedItemConfig ItemConfigs::get(std::uint16_t id) const {
    auto it = table_.find(id);
    return it == table_.end() ? nullptr : it->second;
}

// Turns wire entries into shared tile items, in order. One id without a config rejects the whole
// list with nullopt, so a caller never gets a partial stack.
std::optional<std::vector<SharedTileItem>> ItemConfigs::resolve_items(
    std::span<const std::optional<network::messages::ItemEntry>> entries) const {
    std::vector<SharedTileItem> out;
    for (const auto& entry : entries) {
        // The first empty entry ends the list: from {a, empty, b} only a is returned, and b's id
        // is not even looked up.
        if (!entry) break;
        auto config = get(entry->id.value);
        if (!config) return std::nullopt;
        out.push_back(std::make_shared<const TileItem>(TileItem{std::move(config), entry->subtype}));
    }
    return out;
}

namespace {

constexpr std::string_view kReadError = "Could not read items file";

[[noreturn]] void fail() { throw CatalogueError(std::string(kReadError)); }

// The boolean keys in reading order, the flag each adds, and the value that adds it.
struct BoolKey {
    std::string_view key;
    ItemFlag flag;
    bool adds_when;
};
constexpr std::array<BoolKey, 20> kBoolKeys{{
    {"is_ground", ItemFlag::IsGround, true},
    {"is_border", ItemFlag::IsBorder, true},
    {"can_walk", ItemFlag::NotWalkable, false},
    {"fullbank", ItemFlag::Fullbank, true},
    {"top", ItemFlag::Top, true},
    {"is_container", ItemFlag::IsContainer, true},
    {"can_move", ItemFlag::NotMovable, false},
    {"cumulative", ItemFlag::Cumulative, true},
    {"can_take", ItemFlag::CanTake, true},
    {"bottom", ItemFlag::Bottom, true},
    {"usable", ItemFlag::Usable, true},
    {"avoid", ItemFlag::Avoid, true},
    {"lying_object", ItemFlag::LyingObject, true},
    {"block_sight", ItemFlag::BlockSight, true},
    {"dont_hide", ItemFlag::DontHide, true},
    {"multiuse", ItemFlag::Multiuse, true},
    {"forceuse", ItemFlag::Forceuse, true},
    {"liquid_pool", ItemFlag::LiquidPool, true},
    {"liquid_container", ItemFlag::LiquidContainer, true},
    {"rune", ItemFlag::Rune, true},
}};

// Throws on a bad required value; minimap_color and name are optional and keep their defaults when
// they have another type.
ItemConfig read_entry(const json& entry) {
    ItemConfig c;
    auto id = as_unsigned(field(entry, "id"));
    if (!id) fail();
    c.id = static_cast<std::uint16_t>(*id);

    if (auto color = as_unsigned(field(entry, "minimap_color"))) c.minimap_color = static_cast<std::uint8_t>(*color);

    // The speed is required only of ground items; for others the key is not read.
    if (field(entry, "is_ground") == true) {
        auto speed = as_unsigned(field(entry, "ground_speed"));
        if (!speed) fail();
        c.ground_speed = static_cast<std::uint16_t>(*speed);
    }

    const json& slot = field(entry, "slot");
    if (!slot.is_null()) {
        auto n = as_unsigned(slot);
        if (!n) fail();
        // Slots 0 to 10 are accepted. The entry is logged first because the exception carries the
        // same fixed text for every failure.
        if (*n > 10) {
            logging::target<"core::items">()->info("{}", entry.dump());
            fail();
        }
        c.slot = network::messages::slot_from_wire(static_cast<std::uint8_t>(*n));
    }

    const json& elevation = field(entry, "elevation");
    if (!elevation.is_null()) {
        auto n = as_unsigned(elevation);
        if (!n) fail();
        c.elevation = static_cast<std::uint8_t>(*n);
    }

    for (const BoolKey& b : kBoolKeys) {
        // Each key must hold a boolean, even where its value adds no flag: can_walk false adds
        // NotWalkable, can_walk true adds nothing.
        const json& v = field(entry, b.key);
        if (!v.is_boolean()) fail();
        if (v.get<bool>() == b.adds_when) c.flags.push_back(b.flag);
    }

    const json& name = field(entry, "name");
    if (name.is_string()) c.name = name.get<std::string>();
    return c;
}

}  // namespace

ItemConfigs parse_items(std::string_view bytes) {
    json doc = assets::parse_document(bytes);
    if (!doc.is_array()) fail();
    std::unordered_map<std::uint16_t, SharedItemConfig> table;
    for (const json& entry : doc) {
        auto config = std::make_shared<const ItemConfig>(read_entry(entry));
        const auto id = config->id;
        // A repeated id replaces the earlier entry, so the last one in the file wins. The id is
        // copied beforehand because config is moved from in this call.
        table.insert_or_assign(id, std::move(config));
    }
    return ItemConfigs(std::move(table));
}

ItemConfigs load_items_file(const std::filesystem::path& base) {
    auto bytes = assets::read_whole_file(base / kItemsPath);
    if (!bytes) fail();
    return parse_items(*bytes);
}

}  // namespace core::items
