#pragma once
// The item catalogue (items.json): what the client knows of every item kind
// the server may send, and the resolution of received item lists.
#include "src/network/messages/value_types.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace core::items {

enum class ItemFlag : std::uint8_t {
    IsGround = 0,
    IsBorder = 1,
    IsContainer = 2,
    Cumulative = 3,
    Top = 4,
    NotWalkable = 5,
    NotMovable = 6,
    CanTake = 7,
    Fullbank = 8,
    Bottom = 9,
    Usable = 10,
    Multiuse = 11,
    Forceuse = 12,
    Avoid = 13,
    BlockSight = 14,
    DontHide = 15,
    LiquidPool = 16,
    LiquidContainer = 17,
    Rune = 18,
    LyingObject = 19,
};

struct ItemConfig {
    std::uint16_t id = 0;
    std::optional<std::uint8_t> minimap_color;
    std::optional<std::uint16_t> ground_speed;
    std::optional<network::messages::InventorySlot> slot;
    std::optional<std::uint8_t> elevation;
    // In the order the catalogue's boolean keys are read, each at most once.
    std::vector<ItemFlag> flags;
    std::optional<std::string> name;

    bool has(ItemFlag flag) const;
};

using SharedItemConfig = std::shared_ptr<const ItemConfig>;

// One received item: its configuration and the byte that came with it (a
// stack count, a fluid kind or a subtype, read by its flags).
struct TileItem {
    SharedItemConfig config;
    std::uint8_t data = 0;
};

using SharedTileItem = std::shared_ptr<const TileItem>;

class ItemConfigs {
public:
    ItemConfigs() = default;
    explicit ItemConfigs(std::unordered_map<std::uint16_t, SharedItemConfig> table) : table_(std::move(table)) {}

    // The configuration of an item id, or null when the catalogue lacks it
    // (which readers treat as an outdated client).
    SharedItemConfig get(std::uint16_t id) const;
    std::size_t size() const { return table_.size(); }
    const std::unordered_map<std::uint16_t, SharedItemConfig>& table() const { return table_; }

    // Resolves a received item list up to its first empty entry. Nothing when
    // any resolved id is missing from the catalogue; an empty input, or one
    // starting with an empty entry, gives an empty list.
    std::optional<std::vector<SharedTileItem>> resolve_items(
        std::span<const std::optional<network::messages::ItemEntry>> entries) const;

private:
    std::unordered_map<std::uint16_t, SharedItemConfig> table_;
};

inline constexpr std::string_view kItemsPath = "assets/configs/items.json";

// Reads the file contents. Invalid JSON fails with the JSON reader's message;
// every other fault fails with "Could not read items file", whichever entry
// or key it was. A later entry with an already used id replaces the earlier.
ItemConfigs parse_items(std::string_view bytes);

// Task body: reads the catalogue at its path under `base`, the working
// directory unless given.
ItemConfigs load_items_file(const std::filesystem::path& base = {});

}  // namespace core::items
