// Tile stacks: creatures placed in their tile's list by the server's stack
// hints, and StackSlot following each creature's place.
#include "src/map/tile_agents.hpp"
#include "tests/support/map_world.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

using agent::components::Agent;
using map::position::Position;
using map::tile_agents::StackIndex;
using map::tile_agents::StackSlot;
using network::messages::AgentId;

// Runs the real map systems on creatures spawned by hand. The helpers only change entities or the
// map; tile lists and slots are compared after frame() has let the systems catch up.
class TileStacks : public testing::Test {
protected:
    TileStacks() : map_app(core::items::ItemConfigs{}) {
        // Gives each spawned creature a slot component from the start, which slot() reads without
        // checking for null.
        map_app.app.register_required<Agent, StackSlot>();
        // Which creatures' StackSlot changed in each frame.
        map_app.app.add_systems(engine::Update, [this](engine::Query<engine::Entity, engine::Changed<StackSlot>> q) {
            // Emptied on each run, so the set describes the last frame alone and not all frames
            // since the test began.
            restacked.clear();
            for (engine::Entity e : q) restacked.insert(e);
        });
    }

    // Spawns the creature and registers its entity under its id, but does not put it in the tile's
    // list; the next frame does that from its position and optional hint. Without the registration
    // the id could not be traced back to a slot.
    engine::Entity arrive(std::uint16_t id, Position at, std::optional<std::uint8_t> index) {
        Agent agent;
        agent.id = AgentId{id};
        const engine::Entity e = world().spawn(std::move(agent), at);
        if (index) world().insert(e, StackIndex{*index});
        map_app.res<map::storage::Map>().set_agent_entity(AgentId{id}, e);
        return e;
    }
    // Changes the position component only, so the tile lists still show the old place until the
    // next frame.
    void move(engine::Entity e, Position to) {
        world().get_mut<Position>(e)->set(to);
    }
    std::uint32_t slot(engine::Entity e) { return world().get<StackSlot>(e)->value; }
    std::vector<std::uint16_t> stack(Position p) {
        std::vector<std::uint16_t> ids;
        for (AgentId id : map_app.res<map::storage::Map>().agents_at(p)) ids.push_back(id.value);
        return ids;
    }
    engine::World& world() { return map_app.world(); }
    void frame() { map_app.app.update(); }

    test_support::MapApp map_app;
    std::set<engine::Entity> restacked;
};

const Position kTile{100, 100, 7};
const Position kNext{101, 100, 7};

TEST_F(TileStacks, ServerHintsPlaceNewcomersAndEverySlotFollows) {
    const engine::Entity first = arrive(1, kTile, std::nullopt);
    const engine::Entity second = arrive(2, kTile, std::nullopt);
    frame();
    EXPECT_EQ(stack(kTile), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(slot(second), 1u);

    // Place 1 was held by the second creature, which is pushed to 2, while the first keeps 0.
    // Hence just two slots change in this frame.
    const engine::Entity newcomer = arrive(3, kTile, 1);
    frame();
    EXPECT_EQ(stack(kTile), (std::vector<std::uint16_t>{1, 3, 2}));
    EXPECT_EQ(slot(first), 0u);
    EXPECT_EQ(slot(newcomer), 1u);
    EXPECT_EQ(slot(second), 2u);
    EXPECT_FALSE(world().has<StackIndex>(newcomer)) << "the hint is used once";
    EXPECT_EQ(restacked, (std::set<engine::Entity>{newcomer, second})) << "an unmoved slot is not rewritten";

    // Three creatures already stand here, so hint 9 is cut to min(9, 3) = 3.
    const engine::Entity late = arrive(4, kTile, 9);
    frame();
    EXPECT_EQ(stack(kTile), (std::vector<std::uint16_t>{1, 3, 2, 4})) << "a hint past the end is the top";
    EXPECT_EQ(slot(late), 3u);
}

TEST_F(TileStacks, ACreatureLeavingWithoutAHintGoesOnTopAndThoseAboveItMoveDown) {
    const engine::Entity a = arrive(1, kTile, std::nullopt);
    const engine::Entity b = arrive(2, kTile, std::nullopt);
    const engine::Entity c = arrive(3, kTile, std::nullopt);
    const engine::Entity d = arrive(4, kNext, std::nullopt);
    frame();

    // The bottom creature leaves {1, 2, 3}, so b drops from 1 to 0 and c from 2 to 1. On the new
    // tile it lands above creature 4, which keeps slot 0.
    move(a, kNext);
    frame();
    EXPECT_EQ(stack(kTile), (std::vector<std::uint16_t>{2, 3}));
    EXPECT_EQ(stack(kNext), (std::vector<std::uint16_t>{4, 1}));
    EXPECT_EQ(slot(b), 0u);
    EXPECT_EQ(slot(c), 1u);
    EXPECT_EQ(slot(a), 1u);
    EXPECT_EQ(slot(d), 0u);

    // Removed from the map (the creature leaves the view): the tile below is
    // restacked as well.
    map_app.res<map::storage::Map>().remove_agent(AgentId{2});
    // Creature 2 was below c, so its removal marks the tile and this frame moves c from 1 to 0.
    frame();
    EXPECT_EQ(slot(c), 0u);
}

TEST_F(TileStacks, IdsWithoutAnEntityAreSkipped) {
    // Placed straight into the map with no entity registered, so the list holds an id that has no
    // slot to write.
    map_app.res<map::storage::Map>().place_agent(AgentId{50}, kTile);
    const engine::Entity e = arrive(1, kTile, 0);
    frame();
    EXPECT_EQ(stack(kTile), (std::vector<std::uint16_t>{1, 50}));
    EXPECT_EQ(slot(e), 0u);
    // The mark must be used up even though one id was skipped; otherwise the tile would be handled
    // again in later frames.
    EXPECT_TRUE(map_app.res<map::storage::Map>().changed_stacks.empty());
}

}  // namespace
