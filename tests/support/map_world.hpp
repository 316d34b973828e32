#pragma once
// Small worlds for the map and item suites: item catalogues written as a
// list of kinds, wire tiles, and an app running the map module in game with
// its data folder in a fresh temporary folder.
#include "src/shared/core/game_state.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/map/plugin.hpp"
#include "src/network/messages/value_types.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include "engine/app/app.hpp"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace test_support {

using core::items::ItemFlag;

// One item kind of a test catalogue.
struct ItemKind {
    std::uint16_t id = 0;
    std::vector<ItemFlag> flags{};
    std::optional<std::uint8_t> elevation{};
    std::optional<std::uint16_t> ground_speed{};
    std::optional<std::uint8_t> minimap_color{};
};

inline core::items::ItemConfigs item_catalogue(std::initializer_list<ItemKind> kinds) {
    std::unordered_map<std::uint16_t, core::items::SharedItemConfig> table;
    for (const ItemKind& k : kinds) {
        core::items::ItemConfig c;
        c.id = k.id;
        c.flags = k.flags;
        c.elevation = k.elevation;
        c.ground_speed = k.ground_speed;
        c.minimap_color = k.minimap_color;
        table.emplace(k.id, std::make_shared<const core::items::ItemConfig>(std::move(c)));
    }
    return core::items::ItemConfigs(std::move(table));
}

// A wire tile of (item id, data byte) entries, bottom first.
inline network::messages::TileItems wire_tile(std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> entries) {
    network::messages::TileItems tile;
    std::size_t i = 0;
    for (auto [id, data] : entries) tile.items.at(i++) = network::messages::ItemEntry{network::messages::ItemId{id}, data};
    return tile;
}

// The shared records of the given ids (data 0), as the Map stores them.
inline std::vector<core::items::SharedTileItem> tile_items(const core::items::ItemConfigs& configs,
                                                           const std::vector<std::uint16_t>& ids) {
    std::vector<core::items::SharedTileItem> items;
    for (auto id : ids) items.push_back(std::make_shared<const core::items::TileItem>(core::items::TileItem{configs.get(id), 0}));
    return items;
}

// The map module in a headless app, in game, with `configs` as the item
// catalogue and the data folder in a temporary folder.
class MapApp {
public:
    explicit MapApp(core::items::ItemConfigs configs) {
        app.add_plugin(map::MapPlugin{});
        app.insert_resource(std::move(configs));
        app.init_resource<items::instancing::ChangedTileQueue>();
        app.init_state(core::GameState::InGame);
    }
    engine::World& world() { return app.world(); }
    // Write access to a resource, marked changed like a system's ResMut.
    template <class T>
    T& res() {
        return app.world().resource_mut<T>()->edit();
    }
    template <class T>
    const T& read() {
        return *app.world().resource<T>();
    }
    std::filesystem::path data_dir() const { return data / "Velmoran"; }

    TempDir data;
    ScopedEnv appdata{"APPDATA", data.path().string()};
    engine::App app;
};

}  // namespace test_support
