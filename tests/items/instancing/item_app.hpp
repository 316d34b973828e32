#pragma once
// The map and item modules in a headless app, in game, with a test item
// catalogue over sprite groups made here (on the sample pack's sheets, plus
// a 64 × 32 sheet), so that each test chooses flags, patterns and boxes.
#include "src/core/animation/tick.hpp"
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/items/instancing.hpp"
#include "src/items/plugin.hpp"
#include "src/map/floors.hpp"
#include "src/network/events/events.hpp"
#include "tests/support/map_world.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/render/assets_plugin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace item_test {

using map::position::Position;
using test_support::ItemFlag;

inline const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

// A still sprite group on `sheet` whose sprite ids count up from `base`.
inline core::sprite::SharedSpriteGroup sprite_group(std::uint16_t id, std::string sheet, std::uint32_t base,
                                                    std::vector<core::sprite::Box> boxes = {{0, 0, 32, 32}}) {
    auto g = std::make_shared<core::sprite::SpriteGroup>();
    g->id = id;
    g->group = std::move(sheet);
    g->layers = 1;
    g->sprite_ids = {base};
    g->boxes = std::move(boxes);
    return g;
}

class ItemApp : public testing::Test {
protected:
    // `kinds` are the catalogue; `groups` the sprite groups by item id.
    void start(std::initializer_list<test_support::ItemKind> kinds,
               std::vector<core::sprite::SharedSpriteGroup> groups) {
        map_app = std::make_unique<test_support::MapApp>(test_support::item_catalogue(kinds));
        engine::App& app = map_app->app;
        app.add_plugin(engine::asset::AssetPlugin{kAssets});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.add_plugin(items::ItemsPlugin{});
        // The animation step the record updates follow (the core plugin's).
        app.add_systems(engine::Update, &core::animation::tick_sprite_animators)
            .in_set<core::animation::AnimationSet>()
            .run_if(engine::in_state(core::GameState::InGame));
        auto sheets = core::sprite::parse_sheets(core::assets::read_whole_file(kAssets / "configs/sheets.json").value_or("[]"));
        ASSERT_TRUE(sheets.contains("items")) << "run scripts/prepare-assets.sh";
        sheets.emplace("wide", core::sprite::SheetInfo("objects.png", {1, 1}, {64, 32}));
        core::sprite::SpriteTables tables;
        for (auto& g : groups) tables.items.emplace(g->id, g);
        app.insert_resource(core::sprite::Appearances(std::move(sheets), std::move(tables),
                                                      world().resource_unmarked<engine::asset::AssetServer>()));
        app.add_observer([this](engine::Trigger<network::events::ClientOutdated>) { ++outdated; });
        app.add_systems(engine::Last, [this](engine::Query<engine::Entity, engine::With<items::instancing::SpawnedItem>> q) {
            sprite_count = q.count();
        });
        app.update();
    }

    // Stores the items (ids, data 0) on the tile and queues it.
    void put(Position p, const std::vector<std::uint16_t>& ids) {
        auto& map = res<map::storage::Map>();
        map.tile_mut(p).items = test_support::tile_items(res<core::items::ItemConfigs>(), ids);
        res<items::instancing::ChangedTileQueue>().push(p);
    }
    void frame() { map_app->app.update(); }

    engine::World& world() { return map_app->world(); }
    template <class T>
    T& res() {
        return map_app->res<T>();
    }
    template <class T>
    const T& read() {
        return map_app->read<T>();
    }
    template <class T>
    const T* get(engine::Entity e) {
        return world().get<T>(e);
    }
    std::vector<engine::Entity> children(engine::Entity e) {
        const auto* c = world().get<engine::Children>(e);
        return c ? std::vector<engine::Entity>(c->begin(), c->end()) : std::vector<engine::Entity>{};
    }
    std::optional<engine::Entity> root_of(Position p) {
        auto& roots = res<items::instancing::ItemState>().roots;
        auto it = roots.find(p);
        return it == roots.end() ? std::nullopt : std::optional(it->second);
    }
    engine::Entity floor(std::uint8_t z) { return res<map::floors::FloorEntities>()[z]; }
    std::size_t sprites_total() const { return sprite_count; }
    std::unique_ptr<test_support::MapApp> map_app;
    int outdated = 0;
    std::size_t sprite_count = 0;  // item sprite entities at the end of the last frame
};

}  // namespace item_test
