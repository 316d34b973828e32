// Creature steps as the server announces them: the step time, the walk
// directions, and the sprite sliding between tiles over the frames, with
// queued steps, teleports, snap-backs, elevation and depth order.
#include "tests/agent/agent_app.hpp"

#include "src/map/draw_order.hpp"
#include "src/map/tile_agents.hpp"

#include <gtest/gtest.h>

namespace {

using namespace agent_test;
using agent::movement::Moving;
using agent::movement::MoveQueue;
using agent::movement::step_facing;
using agent::movement::step_target;
using agent::movement::step_time_ms;
using map::draw_order::DrawOrder;

TEST(StepTime, OverSpeedsAndGroundSpeeds) {
    struct Case {
        std::uint16_t speed, ground;
        std::uint32_t ms;
    };
    // With the divisor a held at 1 the time is 1000 times the ground speed, so 0 on 100 takes
    // 100000 ms. The largest, 65535000, needs more than 16 bits. The expected times are all
    // multiples of 50 ms.
    const Case cases[] = {
        {220, 150, 300},        {100, 100, 400},     {200, 100, 250},
        {0, 100, 100000},       // a below 1 counts as 1
        {220, 0, 0},            {65535, 1, 0},       // nothing to walk: ends at the next update
        {65535, 65535, 13900},  {0, 65535, 65535000}, {1, 1, 1000},
    };
    for (const Case& c : cases) EXPECT_EQ(step_time_ms(c.speed, c.ground), c.ms) << c.speed << " on " << c.ground;
}

// A diagonal step faces east or west, after its horizontal half, and no step changes the floor.
TEST(WalkDirections, TargetsAndFacings) {
    struct Case {
        WalkDirection d;
        Position to;
        Direction facing;
    };
    const Position p{100, 100, 7};
    const Case cases[] = {
        {WalkDirection::North, {100, 99, 7}, Direction::North},    {WalkDirection::South, {100, 101, 7}, Direction::South},
        {WalkDirection::East, {101, 100, 7}, Direction::East},     {WalkDirection::West, {99, 100, 7}, Direction::West},
        {WalkDirection::NorthEast, {101, 99, 7}, Direction::East}, {WalkDirection::NorthWest, {99, 99, 7}, Direction::West},
        {WalkDirection::SouthEast, {101, 101, 7}, Direction::East}, {WalkDirection::SouthWest, {99, 101, 7}, Direction::West},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(step_target(p, c.d), c.to) << static_cast<int>(c.d);
        EXPECT_EQ(step_facing(c.d), c.facing) << static_cast<int>(c.d);
    }
    // Coordinates are 16 bits wide and wrap at the edges of the world: 0 - 1 becomes 65535 and
    // 65535 + 1 becomes 0, while the other axis moves as usual.
    EXPECT_EQ(step_target({5, 0, 7}, WalkDirection::North), (Position{5, 65535, 7}));
    EXPECT_EQ(step_target({0, 5, 7}, WalkDirection::SouthWest), (Position{65535, 6, 7}));
    EXPECT_EQ(step_target({65535, 5, 7}, WalkDirection::East), (Position{0, 5, 7}));
}

// Spawned creatures have speed 220 and the ground speed 150, so a step takes 300 ms, six frames of
// 50 ms. The frame counts in these tests rest on that. The ground covers 90 to 110 on both axes of
// floor 7.
class Steps : public AgentApp {
protected:
    void SetUp() override {
        AgentApp::SetUp();
        lay_ground();
    }
    const Position kStart{100, 100, 7};
};

TEST_F(Steps, AStepSlidesOverItsStepTimeAndRestsOnTheTarget) {
    // The higher ground has the same speed of 150, so the step still takes 300 ms and only the
    // height differs between its ends.
    put({101, 100, 7}, {HighGround});  // elevation 8
    const engine::Entity goblin = spawn(1, kStart);
    frame();
    move(1, kStart, WalkDirection::East);
    // Read before any frame has run: the event itself starts the step.
    const Moving* step = get<Moving>(goblin);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->timer.duration(), engine::Seconds{0.3});
    EXPECT_EQ(step->from, kStart);
    EXPECT_EQ(step->to, (Position{101, 100, 7}));
    EXPECT_EQ(position(goblin), (Position{101, 100, 7})) << "the logical position leads from the first frame";
    EXPECT_EQ(get<agent::components::Agent>(goblin)->facing, Direction::East);

    // 50 ms a frame: one sixth of the way per frame, the start's elevation
    // up to and including half way, the target's after.
    const engine::Vec2 a = rest_at(kStart);
    struct Expect {
        float x, y;
    };
    // A sixth of 32 pixels is 5.33, and the offsets are rounded to whole pixels: 5.33, 10.67, 16,
    // 21.33 and 26.67 give 5, 11, 16, 21 and 27. From the fourth frame on the target's elevation
    // of 8 shifts the sprite left and up.
    const Expect along[] = {{a.x + 5, a.y}, {a.x + 11, a.y}, {a.x + 16, a.y}, {a.x + 21 - 8, a.y + 8}, {a.x + 27 - 8, a.y + 8}};
    for (const Expect& e : along) {
        frame();
        ASSERT_TRUE(get<Moving>(goblin));
        EXPECT_EQ(xy(goblin).x, e.x);
        EXPECT_EQ(xy(goblin).y, e.y);
    }
    // The sixth frame completes the 300 ms, and the creature must come to rest in that same frame.
    frame();
    EXPECT_FALSE(get<Moving>(goblin));
    EXPECT_EQ(xy(goblin).x, rest_at({101, 100, 7}, 8).x);
    EXPECT_EQ(xy(goblin).y, rest_at({101, 100, 7}, 8).y);
    EXPECT_EQ(get<DrawOrder>(goblin)->tile, (Position{101, 100, 7}));
    EXPECT_EQ(get<DrawOrder>(goblin)->sub, 128.0f);
}

// Half way, the sprite is level with a tile border, and the tie goes to the larger coordinate on
// each axis. East from x 100 is at 100.5 and counts as 101, west is at 99.5 and counts as 100.
// North-east therefore gives x 101 but y still 100, a tile that is neither the start nor the
// target.
TEST_F(Steps, TheDrawnTileAndSubOrderFollowTheSpriteAcrossBorders) {
    struct Case {
        WalkDirection d;
        // The drawn tile and sub-order half way through the step.
        Position middle;
        float sub;
    };
    // A diagonal step north-east or south-west crosses a tile that is
    // neither end and is drawn behind its items; south-east and north-west
    // stay on an end.
    const Case cases[] = {
        {WalkDirection::East, {101, 100, 7}, 128}, {WalkDirection::West, {100, 100, 7}, 128},
        {WalkDirection::NorthEast, {101, 100, 7}, 32}, {WalkDirection::SouthWest, {100, 101, 7}, 32},
        {WalkDirection::SouthEast, {101, 101, 7}, 128}, {WalkDirection::NorthWest, {100, 100, 7}, 128},
    };
    std::uint16_t id = 1;
    for (const Case& c : cases) {
        const engine::Entity e = spawn(id, kStart);
        frame();
        move(id, kStart, c.d);
        frames(3);  // 150 of 300 ms
        EXPECT_EQ(get<DrawOrder>(e)->tile, c.middle) << static_cast<int>(c.d);
        EXPECT_EQ(get<DrawOrder>(e)->sub, c.sub) << static_cast<int>(c.d);
        // Removed before the next case, so that each creature starts on an empty tile.
        remove(id++);
        frame();
    }
}

TEST_F(Steps, AStepOntoATileWithoutGroundSpeedPlacesTheCreatureAtOnce) {
    // The ground under the wall has speed 150, yet the tile must count as having none.
    // step_time_ms then gives 0 and there is nothing to slide over.
    put({100, 99, 7}, {Ground, Wall});
    const engine::Entity goblin = spawn(1, kStart);
    frame();
    move(1, kStart, WalkDirection::North);
    // No frame has run since the move, so the event itself must have set the position, the
    // transform and the draw order.
    EXPECT_FALSE(get<Moving>(goblin));
    EXPECT_EQ(position(goblin), (Position{100, 99, 7}));
    EXPECT_EQ(xy(goblin).y, rest_at({100, 99, 7}).y);
    EXPECT_EQ(get<DrawOrder>(goblin)->tile, (Position{100, 99, 7}));

    // Onto a tile the map does not hold as well.
    const engine::Entity edge = spawn(2, {110, 100, 7});
    frame();
    // Column 110 is the last one laid, so the target at 111 is not in the map. The creature still
    // goes there, as the server's word decides.
    move(2, {110, 100, 7}, WalkDirection::East);
    EXPECT_FALSE(get<Moving>(edge));
    EXPECT_EQ(position(edge), (Position{111, 100, 7}));
}

// Queue sequences: what the server sends while a creature walks, and where
// it ends up after each frame.
TEST_F(Steps, QueuedStepsStartOnePerFinishedStep) {
    const engine::Entity goblin = spawn(1, kStart);
    frame();
    move(1, kStart, WalkDirection::East);
    move(1, {101, 100, 7}, WalkDirection::East);
    move(1, {102, 100, 7}, WalkDirection::South);
    // The first step started at once and is not in the queue, so two of the three remain.
    EXPECT_EQ(get<MoveQueue>(goblin)->moves.size(), 2u) << "busy: the later steps wait";
    std::vector<Position> targets;
    // Three steps of six frames need 18, so 20 see them all finish.
    for (int i = 0; i < 20; ++i) {
        frame();
        // A step's target shows up in several frames in a row, so a target is noted only when it
        // differs from the last one noted.
        if (const Moving* m = get<Moving>(goblin); m && (targets.empty() || !(targets.back() == m->to)))
            targets.push_back(m->to);
    }
    EXPECT_EQ(targets, (std::vector<Position>{{101, 100, 7}, {102, 100, 7}, {102, 101, 7}}));
    EXPECT_EQ(position(goblin), (Position{102, 101, 7}));
    EXPECT_EQ(get<agent::components::Agent>(goblin)->facing, Direction::South);
}

TEST_F(Steps, TheNextStepStartsInTheFrameThePreviousEnds) {
    const engine::Entity goblin = spawn(1, kStart);
    frame();
    move(1, kStart, WalkDirection::East);
    move(1, {101, 100, 7}, WalkDirection::East);
    // Five frames are 250 of the 300 ms, the last moment of the first step. The sixth must end it
    // and start the next, without a frame of standing still between them.
    frames(5);
    ASSERT_EQ(get<Moving>(goblin)->to, (Position{101, 100, 7}));
    frame();
    ASSERT_TRUE(get<Moving>(goblin));
    EXPECT_EQ(get<Moving>(goblin)->to, (Position{102, 100, 7}));
}

TEST_F(Steps, StaleStepsAreDroppedUnlessLastWhichSnapsBack) {
    const engine::Entity goblin = spawn(1, kStart);
    frame();
    // An idle creature told to step from elsewhere steps from there.
    move(1, {90, 90, 7}, WalkDirection::South);
    // The server's starting tile wins over the creature's own position, kStart.
    EXPECT_EQ(get<Moving>(goblin)->from, (Position{90, 90, 7}));
    EXPECT_EQ(position(goblin), (Position{90, 91, 7}));
    // While it walks: a stale step followed by another is skipped; the last
    // one, stale too, moves it to its start first.
    move(1, {50, 50, 7}, WalkDirection::East);
    move(1, {95, 95, 7}, WalkDirection::East);
    // The first step ends on (90, 91). The step from (50, 50) does not start there and another
    // follows, so it is dropped. The one from (95, 95) does not either, but being last it puts the
    // creature on (95, 95) and walks it east. Two steps of six frames fit well within the 20.
    frames(20);
    EXPECT_EQ(position(goblin), (Position{96, 95, 7}));
    EXPECT_FALSE(get<Moving>(goblin));
}

TEST_F(Steps, ATeleportWaitsBehindTheStepsQueuedBeforeIt) {
    // Without ground here the step that follows the teleport would have no tile to take a speed
    // from.
    put({40, 40, 8}, {Ground});
    const engine::Entity goblin = spawn(1, kStart);
    frame();
    move(1, kStart, WalkDirection::East);
    teleport(1, {40, 40, 8});
    move(1, {40, 40, 8}, WalkDirection::South);
    EXPECT_EQ(get<MoveQueue>(goblin)->moves.size(), 2u);
    frames(5);
    // After five frames the first step is still under way, and the logical position is its target,
    // not yet the teleport's.
    EXPECT_EQ(position(goblin), (Position{101, 100, 7})) << "the step is not interrupted";
    frames(2);
    // The sixth frame ends the step. By the seventh the teleport has been applied and the step
    // south begun, whose logical position is already its target.
    EXPECT_EQ(position(goblin), (Position{40, 41, 8}));
    EXPECT_EQ(get<engine::Parent>(goblin)->get(), floor(8)) << "re-parented under its new floor";
    frames(10);
    // Floor 8 shifts the picture one tile, so (40, 41, 8) rests at x 1312 and y -1344.
    EXPECT_EQ(xy(goblin).x, rest_at({40, 41, 8}).x);
    EXPECT_EQ(xy(goblin).y, rest_at({40, 41, 8}).y);

    // An idle creature's teleport also goes through its queue.
    teleport(1, {100, 100, 7});
    // The teleport is still in the queue here, as no frame has run. The frames that follow apply
    // it.
    EXPECT_EQ(get<MoveQueue>(goblin)->moves.size(), 1u);
    frames(2);
    EXPECT_EQ(position(goblin), kStart);
}

// The creature goes while one step is running and another waits, so the entity, its place on the
// map and the queued work must all go with it.
TEST_F(Steps, ACreatureRemovedMidStepLeavesNothingBehind) {
    const engine::Entity goblin = spawn(1, kStart);
    frame();
    move(1, kStart, WalkDirection::East);
    move(1, {101, 100, 7}, WalkDirection::East);
    frames(2);
    remove(1);
    frame();
    EXPECT_FALSE(world().contains(goblin));
    // Both ends of the step are checked, as a creature on its way could have been left listed on
    // either one.
    EXPECT_TRUE(res<map::storage::Map>().agents_at({101, 100, 7}).empty());
    EXPECT_TRUE(res<map::storage::Map>().agents_at(kStart).empty());
    move(1, {101, 100, 7}, WalkDirection::East);  // ignored: no such creature
    frames(3);
    // The late move must not bring the id back into the map's table either.
    EXPECT_FALSE(res<map::storage::Map>().agent_entities.contains(AgentId{1}));
}

TEST_F(Steps, TheTileHeightMovesRestingCreaturesButNotSteppingOnes) {
    const engine::Entity resting = spawn(1, {105, 105, 7});
    const engine::Entity walker = spawn(2, kStart);
    frame();
    move(2, kStart, WalkDirection::East);
    frame();
    // Kept as a value, before the ground under the start is raised.
    const engine::Vec2 walking_at = xy(walker);
    put({105, 105, 7}, {HighGround});
    put(kStart, {HighGround});
    world().trigger(agent::movement::UpdateElevation{{105, 105, 7}});
    // The walker's logical tile is already (101, 100, 7), but its sprite is still sliding away
    // from kStart. Applying the new height now would make it jump 8 pixels in mid-step.
    world().trigger(agent::movement::UpdateElevation{kStart});
    EXPECT_EQ(xy(resting).x, rest_at({105, 105, 7}, 8).x) << "up and left";
    EXPECT_EQ(xy(resting).y, rest_at({105, 105, 7}, 8).y);
    EXPECT_EQ(xy(walker).x, walking_at.x);
}

// The sub-order at rest is 128 plus the stack slot, with the slot held to 15: slot 3 gives 131 and
// slot 19 gives 143.
TEST_F(Steps, StackSlotsSetTheRestingSubOrder) {
    std::vector<engine::Entity> stacked;
    // One a frame, each on top of those before it.
    for (std::uint16_t id = 1; id <= 20; ++id) {
        stacked.push_back(spawn(id, kStart, Plain, 100, static_cast<std::uint8_t>(id - 1)));
        frame();
    }
    frame();
    EXPECT_EQ(get<DrawOrder>(stacked[0])->sub, 128.0f);
    EXPECT_EQ(get<DrawOrder>(stacked[3])->sub, 131.0f);
    EXPECT_EQ(get<DrawOrder>(stacked[19])->sub, 143.0f) << "slot 19 counts as 15";
}

TEST_F(Steps, TurningOnTheSpotChangesOnlyWhatDiffers) {
    const engine::Entity goblin = spawn(1, kStart);
    // changed_agents holds the changes of the last frame alone, so a second frame clears out the
    // one made by the spawn.
    frames(2);
    network::events::AgentChangedDirection turn;
    turn.agent_id = AgentId{1};
    turn.facing = Direction::South;  // as spawned
    world().trigger(turn);
    frame();
    // Writing the facing without comparing it first would mark the Agent as changed and set off
    // whatever reacts to that.
    EXPECT_FALSE(changed_agents.contains(goblin)) << "an equal facing records no change";
    turn.facing = Direction::West;
    world().trigger(turn);
    // Read without a frame in between: the turn takes effect within the event.
    EXPECT_EQ(get<agent::components::Agent>(goblin)->facing, Direction::West);
}

}  // namespace
