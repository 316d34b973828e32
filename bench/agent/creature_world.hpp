/*
 * Builds an engine app without a window and lets a benchmark drive it frame by frame. The
 * constructor does the whole setup in order: plugins and resources, a first update, the ground
 * tiles, the player, the creatures, then two more updates. After that, walk() and hurt() only
 * trigger the events a server message would cause, and the caller runs app.update() to process the
 * frame. Creature index i has agent id i + 1 throughout, which is how the later calls find what
 * the constructor spawned.
 */
#pragma once
// A headless world of the map and creature modules with 100 creatures in
// view, ten rows of ten, each walking east from its home tile and back as
// the server would move them; shared by the frame benchmarks.
#include "src/shared/agent/components.hpp"
#include "src/agent/instancing.hpp"
#include "src/agent/movement.hpp"
#include "src/agent/plugin.hpp"
#include "src/core/animation/tick.hpp"
#include "src/core/assets/catalogue_json.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/map/plugin.hpp"
#include "src/map/storage.hpp"
#include "src/map/viewport.hpp"
#include "src/network/events/events.hpp"
#include "src/shared/player/components.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/time/time.hpp"
#include "engine/transform/plugin.hpp"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace bench_world {

namespace fs = std::filesystem;
using map::position::Position;
using network::messages::AgentId;
using network::messages::WalkDirection;

// Built from a compile-time source path, so the benchmarks find the assets from any working
// directory.
inline const fs::path kAssets = fs::path(VELMORAN_SOURCE_DIR) / "assets";
constexpr int kCreatures = 100;
constexpr Position kCenter{1000, 1000, 7};

// An unreadable file yields empty text instead of an error; the constructor's outfit count is what
// tells callers that the assets are absent.
inline std::string read(const char* path) { return core::assets::read_whole_file(kAssets / path).value_or(""); }

struct CreatureWorld {
    // `extend` adds more modules before the first frame; `player`, when
    // set, stands for the player in place of a bare Player entity.
    explicit CreatureWorld(const std::function<void(engine::App&)>& extend = {},
                           const std::function<void(engine::App&)>& player = {}) {
        ::setenv("APPDATA", (fs::temp_directory_path() / "velmoran-bench-agent").c_str(), 1);
        app.add_plugin(engine::asset::AssetPlugin{kAssets});
        app.add_plugin(engine::TransformPlugin{});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.init_resource<items::instancing::ChangedTileQueue>();
        app.add_plugin(map::MapPlugin{});
        app.add_plugin(agent::AgentPlugin{});
        app.add_systems(engine::Update, &core::animation::tick_sprite_animators)
            .in_set<core::animation::AnimationSet>()
            .run_if(engine::in_state(core::GameState::InGame));
        app.init_state(core::GameState::InGame);
        // 60 frames a second.
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{1.0 / 60.0}});

        // One ground item is enough for the whole floor. Its id 1 must match both the table key
        // below and the id passed to item_record.
        core::items::ItemConfig ground;
        ground.id = 1;
        ground.flags = {core::items::ItemFlag::IsGround};
        ground.ground_speed = 150;
        std::unordered_map<std::uint16_t, core::items::SharedItemConfig> table;
        table.emplace(1, std::make_shared<const core::items::ItemConfig>(ground));
        app.insert_resource(core::items::ItemConfigs(std::move(table)));
        // Needs the AssetServer resource, so it has to come after AssetPlugin is added.
        app.insert_resource(core::sprite::Appearances(core::sprite::parse_sheets(read("configs/sheets.json")),
                                                      core::sprite::parse_sprites(read("configs/sprite.json")),
                                                      app.world().resource_unmarked<engine::asset::AssetServer>()));
        if (extend) extend(app);
        app.update();
        outfits = app.world().resource<core::sprite::Appearances>()->outfits.size();
        // Stops before any tile or creature exists. Callers must check outfits first, since walk()
        // looks up every creature by id.
        if (outfits == 0) return;

        auto& map = *app.world().resource_unmarked<map::storage::Map>();
        const auto& configs = *app.world().resource<core::items::ItemConfigs>();
        // Covers x 990 to 1011 and y 990 to 1010. The extra eastern column matters: the last home
        // in a row is x = 1010, and its step east lands on 1011.
        for (std::uint16_t y = kCenter.y - 10; y <= kCenter.y + 10; ++y)
            for (std::uint16_t x = kCenter.x - 10; x <= kCenter.x + 11; ++x)
                map.tile_mut({x, y, 7}).items = {map.item_record(configs, 1, 0)};
        if (player)
            player(app);
        else
            app.world().spawn(player::components::Player{AgentId{999}}, kCenter);
        app.world().resource_unmarked<map::viewport::ViewportCenter>()->center = kCenter;

        // Ten rows of ten in the view, every creature on its own tile.
        for (int i = 0; i < kCreatures; ++i) {
            network::events::SpawnAgent s;
            s.agent_id = AgentId{static_cast<std::uint16_t>(i + 1)};
            // Cycles through outfit ids 1 to outfits; the early return above keeps the modulo from
            // dividing by zero.
            s.outfit = {network::messages::OutfitId{static_cast<std::uint16_t>(1 + i % outfits)}, {1, 2, 3, 4}};
            s.position = home(i);
            s.name = "Goblin";
            s.health = 100;
            s.speed = 220;
            s.kind = network::messages::AgentKind::Creature;
            app.world().trigger(s);
        }
        // Run here so that the frames that take in the new creatures fall outside the timed loops.
        app.update();
        app.update();
    }

    // Homes are two tiles apart in x, leaving the tile to the east free for the step. For i = 37
    // the result is x = 1000 - 8 + 14 = 1006, y = 1000 - 5 + 3 = 998.
    static Position home(int i) {
        return {static_cast<std::uint16_t>(kCenter.x - 8 + 2 * (i % 10)), static_cast<std::uint16_t>(kCenter.y - 5 + i / 10), 7};
    }

    // The server's next step for every creature that finished its last one:
    // east from home, west back.
    void walk() {
        const auto& map = *app.world().resource<map::storage::Map>();
        for (int i = 0; i < kCreatures; ++i) {
            const AgentId id{static_cast<std::uint16_t>(i + 1)};
            const engine::Entity e = map.agent_entities.at(id);
            // A creature still carrying Moving is mid-step and gets no new order, so calling this
            // every frame is fine.
            if (app.world().get<agent::movement::Moving>(e)) continue;
            const Position at = *app.world().get<Position>(e);
            network::events::MoveAgent m;
            m.agent_id = id;
            m.from = at;
            // Position alone decides the direction, so no per-creature state is kept: creature 0
            // goes east from x = 992 and west from 993.
            m.direction = at == home(i) ? WalkDirection::East : WalkDirection::West;
            app.world().trigger(m);
        }
    }

    // Each frame hits the next block of ten ids, so a creature's turn comes every tenth frame;
    // frame 12 covers ids 21 to 30.
    void hurt(int frame) {
        for (int k = 0; k < 10; ++k) {
            network::events::AgentLifeChanged l;
            l.agent_id = AgentId{static_cast<std::uint16_t>((frame * 10 + k) % kCreatures + 1)};
            // Stays within 0 to 100: frame 12 with k = 3 gives 87, frame 14 with k = 3 wraps to 0.
            // Between two turns of one creature the value shifts by 70 modulo 101, so each update
            // differs from the previous one.
            l.current = static_cast<std::uint32_t>(frame * 7 + k) % 101;
            l.max = 100;
            app.world().trigger(l);
        }
    }

    engine::App app;
    // Number of outfits loaded; zero means the world was left unpopulated.
    std::size_t outfits = 0;
};

}  // namespace bench_world
