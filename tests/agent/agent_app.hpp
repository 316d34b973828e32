#pragma once
// The map and creature modules in a headless app, in game, with the frame
// time fixed at 50 ms, a small item catalogue (ground of speed 150, a higher
// ground, a wall) and test outfits on the sample pack's outfit sheet, so
// that each test chooses patterns, layers and animations. Creatures arrive
// and move through the server's events, as from the network.
#include "src/shared/agent/components.hpp"
#include "src/agent/instancing.hpp"
#include "src/agent/movement.hpp"
#include "src/agent/plugin.hpp"
#include "src/core/animation/tick.hpp"
#include "src/core/assets/catalogue_json.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/map/floors.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"
#include "tests/support/map_world.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/hierarchy/components.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace agent_test {

using map::position::Position;
using network::messages::AgentId;
using network::messages::Direction;
using network::messages::WalkDirection;
using test_support::ItemFlag;

inline const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

// Item ids of the test catalogue.
enum : std::uint16_t { Ground = 1, HighGround = 2, Wall = 3 };
// Outfit ids: a still one-phase outfit, and one whose moving group has
// eight phases.
enum : std::uint16_t { Plain = 1, EightPhases = 2 };

// A frame group on the outfit sheet: 4 facings, `layers` per frame, cells
// counting up from `base`.
inline std::shared_ptr<core::sprite::SpriteGroup> outfit_group(std::uint32_t base, std::uint32_t layers,
                                                              std::uint32_t pattern_y = 1, std::uint32_t phases = 1) {
    auto g = std::make_shared<core::sprite::SpriteGroup>();
    g->group = "outfits";
    g->pattern_x = 4;
    g->pattern_y = pattern_y;
    g->layers = layers;
    for (std::uint32_t i = 0; i < 4 * pattern_y * layers * phases; ++i) g->sprite_ids.push_back(base + i);
    if (phases > 1)
        g->animation = core::sprite::UniformAnimation{phases, core::sprite::Milliseconds{100},
                                                      core::sprite::LoopType::infinite()};
    // Each facing its own box, the moving ones narrower, so tests can tell
    // which is drawn.
    for (float f = 0; f < 4; ++f) g->boxes.push_back({f, 0, base >= 100 ? 30.0f : 32.0f, 32});
    g->shift = {2, 3};
    return g;
}

class AgentApp : public testing::Test {
protected:
    void SetUp() override {
        map_app = std::make_unique<test_support::MapApp>(test_support::item_catalogue(
            {{Ground, {ItemFlag::IsGround}, std::nullopt, 150},
             {HighGround, {ItemFlag::IsGround}, 8, 150},
             {Wall, {ItemFlag::NotWalkable}}}));
        engine::App& app = map_app->app;
        app.add_plugin(engine::asset::AssetPlugin{kAssets});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.add_plugin(agent::AgentPlugin{});
        app.add_systems(engine::Update, &core::animation::tick_sprite_animators)
            .in_set<core::animation::AnimationSet>()
            .run_if(engine::in_state(core::GameState::InGame));
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.05}});
        auto sheets =
            core::sprite::parse_sheets(core::assets::read_whole_file(kAssets / "configs/sheets.json").value_or("[]"));
        ASSERT_TRUE(sheets.contains("outfits")) << "run scripts/prepare-assets.sh";
        core::sprite::SpriteTables tables;
        tables.outfits[Plain] = {outfit_group(0, 2), outfit_group(100, 2)};
        tables.outfits[EightPhases] = {outfit_group(0, 1), outfit_group(100, 1, 1, 8)};
        app.insert_resource(core::sprite::Appearances(std::move(sheets), std::move(tables),
                                                      world().resource_unmarked<engine::asset::AssetServer>()));
        app.add_observer([this](engine::Trigger<network::events::ClientOutdated>) { ++outdated; });
        app.add_systems(engine::Last, [this](engine::Query<engine::Entity, engine::Changed<agent::components::Agent>> q) {
            changed_agents.clear();
            for (engine::Entity e : q) changed_agents.insert(e);
        });
        extend(app);
        app.update();
    }
    // More modules on top, added before the first frame.
    virtual void extend(engine::App&) {}

    // Ground tiles (with `item`) over a block of floor 7 around (100, 100).
    void lay_ground(std::uint16_t item = Ground) {
        for (std::uint16_t y = 90; y <= 110; ++y)
            for (std::uint16_t x = 90; x <= 110; ++x) put({x, y, 7}, {item});
    }
    void put(Position p, const std::vector<std::uint16_t>& ids) {
        res<map::storage::Map>().tile_mut(p).items = test_support::tile_items(res<core::items::ItemConfigs>(), ids);
    }

    network::events::SpawnAgent spawn_event(std::uint16_t id, Position at, std::uint16_t outfit = Plain,
                                            std::uint32_t health = 100) {
        network::events::SpawnAgent s;
        s.agent_id = AgentId{id};
        s.outfit = {network::messages::OutfitId{outfit}, {1, 2, 3, 4}};
        s.position = at;
        s.facing = Direction::South;
        s.name = "Goblin";
        s.health = health;
        s.speed = 220;
        s.kind = network::messages::AgentKind::Creature;
        return s;
    }
    // Spawns creature `id` and runs the commands; its entity.
    engine::Entity spawn(std::uint16_t id, Position at, std::uint16_t outfit = Plain, std::uint32_t health = 100,
                         std::uint8_t stack = 0) {
        auto s = spawn_event(id, at, outfit, health);
        s.stack = stack;
        world().trigger(s);
        return entity(id);
    }
    void move(std::uint16_t id, Position from, WalkDirection d, std::uint8_t stack = 0) {
        network::events::MoveAgent m;
        m.agent_id = AgentId{id};
        m.from = from;
        m.direction = d;
        m.stack = stack;
        world().trigger(m);
    }
    void teleport(std::uint16_t id, Position to) {
        network::events::TeleportAgent t;
        t.agent_id = AgentId{id};
        t.position = to;
        world().trigger(t);
    }
    void remove(std::uint16_t id) {
        network::events::RemoveAgent r;
        r.agent_id = AgentId{id};
        world().trigger(r);
    }
    engine::Entity entity(std::uint16_t id) {
        auto& entities = res<map::storage::Map>().agent_entities;
        auto it = entities.find(AgentId{id});
        return it == entities.end() ? engine::Entity{} : it->second;
    }

    void frame() { map_app->app.update(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    engine::World& world() { return map_app->world(); }
    template <class T>
    T& res() {
        return map_app->res<T>();
    }
    template <class T>
    const T* get(engine::Entity e) {
        return world().get<T>(e);
    }
    Position position(engine::Entity e) { return *get<Position>(e); }
    engine::Vec2 xy(engine::Entity e) {
        const auto& t = get<engine::Transform>(e)->translation;
        return {t.x, t.y};
    }
    agent::material::AgentInstance record(engine::Entity e) {
        return res<agent::instancing::AgentInstances>().records().at(get<engine::render::MeshTag>(e)->value);
    }
    engine::Entity floor(std::uint8_t z) { return res<map::floors::FloorEntities>()[z]; }

    std::unique_ptr<test_support::MapApp> map_app;
    int outdated = 0;
    // The creatures whose Agent changed in the last frame.
    std::set<engine::Entity> changed_agents;
};

// World translation of a creature resting on `p` with elevation `e`.
inline engine::Vec2 rest_at(Position p, float e = 0) {
    const float off = 224.0f - 32.0f * p.z;
    return {32.0f * p.x - off - e, off - 32.0f * p.y + e};
}

}  // namespace agent_test
