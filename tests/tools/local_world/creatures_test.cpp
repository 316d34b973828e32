// Creatures of the local world reaching the client's map and creature
// modules over the wire: the goblins and the merchant appear as creature
// entities in their tiles, and a wandering goblin's steps slide its sprite
// over the frames and rest it on the tile the server moved it to.
#include "tools/local_world/local_world.hpp"

#include "src/shared/agent/components.hpp"
#include "src/agent/movement.hpp"
#include "src/agent/plugin.hpp"
#include "src/core/animation/tick.hpp"
#include "src/core/assets/catalogue_json.hpp"
#include "src/shared/core/item_config.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/map/plugin.hpp"
#include "src/network/login/login.hpp"
#include "tests/support/network_app.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using local_world::LocalWorld;
using map::position::Position;

// The path hangs off the source directory compiled into the test, so the working directory of the
// test run does not matter.
std::filesystem::path assets() { return std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets"; }

// Signs in over HTTPS, then trades the session token for a game token for the first character
// listed. Either request answering with its error alternative gives an empty string, so a failed
// sign-in shows up later as a login that never produces SpawnPlayer.
std::string game_token(const LocalWorld& world) {
    network::http::Site site{world.site_url(), {}};
    // The world has a certificate authority of its own, so the HTTP client has to be given that
    // file or it could not verify the site.
    site.settings.test_ca_file = world.ca_file().string();
    const auto account = local_world::demo_account();
    auto list = network::login::auth_and_get_characters(site, account.email, account.password);
    auto* characters = std::get_if<network::login::CharacterList>(&list);
    if (!characters) return {};
    auto token = network::login::request_game_token(site, characters->session_token, characters->characters[0].id);
    auto* text = std::get_if<std::string>(&token);
    return text ? *text : std::string();
}

class CreaturesOverTheWire : public testing::Test {
protected:
    // AssetPlugin has to come before the Appearances resource, which takes the AssetServer out of
    // the world. The assertion at the end stops the test early when the sprite catalogues gave no
    // outfits.
    void SetUp() override {
        engine::App& app = client.app;
        app.add_plugin(engine::asset::AssetPlugin{assets()});
        app.add_plugin(engine::render::RenderAssetsPlugin{});
        app.init_resource<items::instancing::ChangedTileQueue>();
        app.add_plugin(map::MapPlugin{});
        app.add_plugin(agent::AgentPlugin{});
        // Sprites are animated only in the InGame state, so a test has to set that state itself
        // before it expects any movement on screen.
        app.add_systems(engine::Update, &core::animation::tick_sprite_animators)
            .in_set<core::animation::AnimationSet>()
            .run_if(engine::in_state(core::GameState::InGame));
        // An unreadable file becomes empty text instead of an error at this point.
        auto read = [](const char* path) { return core::assets::read_whole_file(assets() / path).value_or(""); };
        app.insert_resource(core::sprite::Appearances(core::sprite::parse_sheets(read("configs/sheets.json")),
                                                      core::sprite::parse_sprites(read("configs/sprite.json")),
                                                      app.world().resource_unmarked<engine::asset::AssetServer>()));
        app.insert_resource(core::items::parse_items(read("configs/items.json")));
        ASSERT_FALSE(app.world().resource<core::sprite::Appearances>()->outfits.empty())
            << "run scripts/prepare-assets.sh";
    }

    // Takes a fresh snapshot on each call. The filter is the Agent component alone, so goblins and
    // merchant come back together and callers tell them apart by name.
    std::vector<engine::Entity> creatures() {
        std::vector<engine::Entity> all;
        for (engine::Entity e : client.app.world().query<engine::Entity, engine::With<agent::components::Agent>>())
            all.push_back(e);
        return all;
    }
    // Null when the entity lacks the component, which the test uses to ask whether a creature is
    // moving.
    template <class T>
    const T* get(engine::Entity e) {
        return client.app.world().get<T>(e);
    }

    // Declaration order matters from here on: the environment variable and the world both use this
    // folder's path, and the client needs the running world's address. Destruction runs in
    // reverse, so the client goes first and the folder last.
    test_support::TempDir dir;
    test_support::ScopedEnv appdata{"APPDATA", dir.path().string()};
    LocalWorld world{{.folder = dir.path() / "world", .assets = assets(), .world = {.seed = 11, .wander = true}}};
    test_support::NetworkApp client{network::systems::ConnectionSettings{world.game_address(), world.ca_file().string(), 5s}};
};

TEST_F(CreaturesOverTheWire, GoblinsAppearAndWalkFromTileToTile) {
    // Aldric first walks towards the goblins' meadow in a session of its
    // own and leaves; the client then comes in where the goblins are in view.
    {
        test_support::NetworkApp walker{
            network::systems::ConnectionSettings{world.game_address(), world.ca_file().string(), 5s}};
        walker.start_connecting(game_token(world));
        ASSERT_TRUE(walker.update_until_event("SpawnPlayer"));
        // Sends one step at a time and waits for its answer. Acknowledged and denied steps are
        // added together: with 3 answers before the step, the wait ends at 4 whichever kind
        // arrives, so a blocked tile does not stall the walk. A failed ASSERT leaves only this
        // lambda, not the test.
        const auto walk = [&](network::messages::WalkDirection d, int steps) {
            for (int i = 0; i < steps; ++i) {
                const std::size_t answers = walker.count("PlayerWalk") + walker.count("PlayerWalkDenied");
                walker.app.world().trigger(network::systems::SendMessage{network::messages::MovePlayer{d}});
                ASSERT_TRUE(walker.update_until(
                    [&] { return walker.count("PlayerWalk") + walker.count("PlayerWalkDenied") > answers; }));
            }
        };
        walk(network::messages::WalkDirection::East, 17);
        walk(network::messages::WalkDirection::South, 8);
        // The walker's is the only connection made so far, so the last record is its own.
        const auto connections = world.connections();
        ASSERT_TRUE(world.drop(connections.back().id));
        // Lets the walker notice the loss before it is destroyed and the same character signs in
        // again.
        walker.update_until_event("ConnectionLost");
    }
    client.start_connecting(game_token(world));
    ASSERT_TRUE(client.update_until_event("SpawnPlayer"));
    client.set_state(core::GameState::InGame);

    // The creatures in view arrive as entities, each in its tile's stack.
    ASSERT_TRUE(client.update_until([&] { return creatures().size() >= 2; }));
    // This reference is kept across later updates, so the comparison at the end of the test reads
    // the Map as it is by then, not as it was here.
    const auto& map = *client.app.world().resource<map::storage::Map>();
    bool named_goblin = false;
    for (engine::Entity e : creatures()) {
        const auto& agent = *get<agent::components::Agent>(e);
        // One goblin is enough, since the merchant may be among the entities too.
        named_goblin |= agent.name == "Goblin";
        // An agent missing from the Map makes at() throw, which also fails the test.
        EXPECT_EQ(map.agent_entities.at(agent.id), e);
    }
    EXPECT_TRUE(named_goblin);

    // A goblin steps: its sprite slides between the two tiles' places and
    // rests on the target, which is where the Map holds it.
    engine::Entity walker;
    ASSERT_TRUE(client.update_until(
        [&] {
            // If several creatures move in the same frame, the last one found is followed.
            for (engine::Entity e : creatures())
                if (get<agent::movement::Moving>(e)) walker = e;
            return !walker.is_null();
        },
        20s))
        << "no creature walked";
    // Copied by value, because the component changes or disappears while the following frames run.
    const agent::movement::Moving step = *get<agent::movement::Moving>(walker);
    const engine::Vec3 from = agent::movement::rest_translation(step.from, map.elevation(step.from));
    const engine::Vec3 to = agent::movement::rest_translation(step.to, map.elevation(step.to));
    int between = 0;
    ASSERT_TRUE(client.update_until(
        [&] {
            if (!client.app.world().contains(walker)) return true;
            const engine::Vec3 at = get<engine::Transform>(walker)->translation;
            // The sprite may stray 8 units past either end. For places at x = 64 and x = 96,
            // anything from 56 to 104 passes.
            const bool inside_x = std::min(from.x, to.x) - 8 <= at.x && at.x <= std::max(from.x, to.x) + 8;
            const bool inside_y = std::min(from.y, to.y) - 8 <= at.y && at.y <= std::max(from.y, to.y) + 8;
            EXPECT_TRUE(inside_x && inside_y) << at.x << ", " << at.y;
            // Counts only frames where the sprite is at neither end. A sprite that jumped straight
            // to the target would leave this at zero.
            if (!(at.x == from.x && at.y == from.y) && !(at.x == to.x && at.y == to.y)) ++between;
            // The step is over when Moving is gone or already names another target, which means
            // the creature has started its next step.
            return !get<agent::movement::Moving>(walker) ||
                   !(get<agent::movement::Moving>(walker)->to == step.to);
        },
        5s));
    ASSERT_TRUE(client.app.world().contains(walker));
    EXPECT_GT(between, 0) << "drawn between the tiles during the step";
    // The exact resting place can only be checked if no new step has begun; otherwise the sprite
    // is already leaving the tile.
    if (!get<agent::movement::Moving>(walker)) {
        const engine::Vec3 rest = get<engine::Transform>(walker)->translation;
        EXPECT_EQ(rest.x, to.x);
        EXPECT_EQ(rest.y, to.y);
    }
    // The id is read before the extra update, then used to check that the Map and the entity's own
    // Position agree after it.
    const auto id = get<agent::components::Agent>(walker)->id;
    client.update();
    EXPECT_EQ(map.agent_positions.at(id), *get<Position>(walker));
}

}  // namespace
