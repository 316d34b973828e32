// The move queue: pacing and prediction decisions frame by frame, the
// server's answers (confirmation, correction, refusal with a new plan), and
// the strips of tiles a step brings into view.
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/map/minimap.hpp"
#include "src/player/movement.hpp"
#include "src/player/steps.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/map_world.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using map::position::Position;
using network::messages::Direction;
using network::messages::WalkDirection;
using namespace player::movement;
using namespace std::chrono_literals;
using test_support::ItemKind;

constexpr std::uint16_t kGrass = 1;   // ground speed 150
constexpr std::uint16_t kRoad = 2;    // ground speed 100
constexpr std::uint16_t kWall = 3;    // blocks
constexpr std::uint16_t kBare = 4;    // ground without a speed

// A small map with its own item catalogue. configs is declared before map and is ready when the
// constructor body starts calling put.
struct Ground {
    // kWall has no ground flag and kBare has one but no speed, which separates tiles that block
    // from tiles that give no step time.
    core::items::ItemConfigs configs = test_support::item_catalogue({
        {kGrass, {test_support::ItemFlag::IsGround}, {}, 150},
        {kRoad, {test_support::ItemFlag::IsGround}, {}, 100},
        {kWall, {test_support::ItemFlag::NotWalkable}},
        {kBare, {test_support::ItemFlag::IsGround}},
    });
    map::storage::Map map;

    // Grass on every tile of the square around `centre` (radius 3).
    explicit Ground(Position centre = {100, 100, 7}) {
        // Fills 7 by 7 tiles, x and y from 97 to 103 for the default centre. Tiles beyond stay
        // unknown, which the refusal cases use.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                put({static_cast<std::uint16_t>(centre.x + dx), static_cast<std::uint16_t>(centre.y + dy), centre.z},
                    {kGrass});
    }
    // Replaces the whole stack instead of adding to it, so a wall on grass needs both ids.
    void put(Position p, std::vector<std::uint16_t> ids) {
        map.tile_mut(p).items = test_support::tile_items(configs, ids);
    }
};

const Position kHere{100, 100, 7};

// A diagonal step costs three times a straight one: 300 ms becomes 900, and 41700 is three times
// 13900. With speed 0 the division by 1 leaves 1000 * 100 = 100000, more than 16 bits can hold.
// Ground speed 0 gives 0 ms, which the callers treat separately.
TEST(StepTime, StraightDiagonalAndDegenerateSpeeds) {
    struct Case {
        std::uint16_t speed, ground;
        bool diagonal;
        std::uint32_t ms;
    };
    const std::vector<Case> cases{
        {220, 150, false, 300}, {220, 150, true, 900}, {110, 100, false, 400},
        {0, 100, false, 100000},  // the formula's a is negative: divided by 1
        {220, 0, false, 0},
        {65535, 65535, true, 41700},
    };
    for (const Case& c : cases)
        EXPECT_EQ(step_time_ms(c.speed, c.ground, c.diagonal), c.ms) << c.speed << "/" << c.ground << "/" << c.diagonal;
}

// A walk from the keyboard throws away the whole queue, while a turn overwrites just the last
// entry: North, East, East becomes North, East, South. Neither touches pending_walk, since that
// step has already been sent.
TEST(MoveQueue, KeysReplaceWalksAndTurnsReplaceTheNewestEntry) {
    MovementQueue q;
    queue_path(q, {WalkDirection::North, WalkDirection::East, WalkDirection::East});
    queue_turn(q, Direction::South);
    EXPECT_EQ(q.steps, (std::deque<MovementStep>{WalkDirection::North, WalkDirection::East, Direction::South}));
    q.pending_walk = WalkDirection::West;
    queue_walk(q, WalkDirection::South);
    EXPECT_EQ(q.steps, std::deque<MovementStep>{WalkDirection::South});
    EXPECT_EQ(q.pending_walk, WalkDirection::West) << "the step in flight is still answered";
    queue_turn(q, Direction::East);
    EXPECT_EQ(q.steps, std::deque<MovementStep>{Direction::East});
}

// A walk goes out when three things hold: the creature stands still, the pace has run out, and the
// previous walk has been answered.
TEST(MoveQueue, OneWalkInFlightPacedByTheStepTime) {
    Ground g;
    // Road ahead and grass underfoot tell which tile sets the pace: the target's ground 100 gives
    // 200 ms, where the grass at kHere would give 300.
    g.put({100, 99, 7}, {kRoad});
    g.put({101, 99, 7}, {kWall});
    MovementQueue q;
    queue_path(q, {WalkDirection::North, WalkDirection::North});
    // The fields are position, speed and whether the creature is still moving.
    PlayerState player{kHere, 220, false};

    // First frame: the zero-length pace finishes at once.
    const QueueOutcome first = take_next_step(q, player, g.map, 16ms);
    ASSERT_TRUE(std::holds_alternative<SendWalk>(first));
    EXPECT_EQ(std::get<SendWalk>(first).target, (Position{100, 99, 7}));
    EXPECT_EQ(q.pending_walk, WalkDirection::North);
    EXPECT_EQ(q.step_timer.duration(), engine::Seconds(200ms)) << "speed 220 on ground 100";

    // The creature has arrived and the pace is over, but no answer yet.
    player = {{100, 99, 7}, 220, false};
    // Five seconds is far beyond the 200 ms pace, so the missing answer alone holds the second
    // walk back.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(take_next_step(q, player, g.map, 5s)));
    // Answered: the next walk goes.
    q.pending_walk.reset();
    q.pending_target.reset();
    // The frame's 16 ms would not cover a 200 ms pace, so the walk goes only because the pace kept
    // running during the wait.
    EXPECT_TRUE(std::holds_alternative<SendWalk>(take_next_step(q, player, g.map, 16ms)));
}

// Entries that can't go yet stay queued, while a refused walk is consumed. Comparing the size left
// tells waiting from refusing.
TEST(MoveQueue, Frames) {
    struct Case {
        std::string name;
        std::vector<MovementStep> steps;
        PlayerState player;
        bool awaiting_turn = false;
        std::string outcome;  // "none", "walk", "turn", "refused"
        std::size_t left;     // entries left afterwards
    };
    // Off the map means y = 104, one row past the filled square. For x = 0 the 16-bit coordinate
    // wraps to 65535, where no tile is known, so the ordinary lookup refuses the step.
    const std::vector<Case> cases{
        {"a wall ahead is refused and consumed", {WalkDirection::East, WalkDirection::North}, {kHere, 220}, false,
         "refused", 1},
        {"off the known map is refused", {WalkDirection::South}, {{100, 103, 7}, 220}, false, "refused", 0},
        {"x = 0 West wraps to 65535, unknown, refused", {WalkDirection::West}, {{0, 5, 7}, 220}, false, "refused", 0},
        {"nothing while the creature still moves", {WalkDirection::North}, {kHere, 220, true}, false, "none", 1},
        {"nothing while a turn awaits its echo", {WalkDirection::North}, {kHere, 220}, true, "none", 1},
        {"a turn goes at once", {Direction::West, WalkDirection::North}, {kHere, 220}, false, "turn", 1},
        {"an empty queue does nothing", {}, {kHere, 220}, false, "none", 0},
    };
    for (const Case& c : cases) {
        Ground g;
        // The wall lies on top of grass, so a single blocking item is enough to refuse the tile.
        g.put({101, 100, 7}, {kGrass, kWall});
        MovementQueue q;
        q.steps.assign(c.steps.begin(), c.steps.end());
        q.awaiting_turn = c.awaiting_turn;
        // A fresh queue has a zero-length pace, so 16 ms is enough and the outcome depends on the
        // case alone.
        const QueueOutcome out = take_next_step(q, c.player, g.map, 16ms);
        const std::string got = std::holds_alternative<SendWalk>(out)      ? "walk"
                                : std::holds_alternative<SendTurn>(out)    ? "turn"
                                : std::holds_alternative<WalkRefused>(out) ? "refused"
                                                                           : "none";
        EXPECT_EQ(got, c.outcome) << c.name;
        EXPECT_EQ(q.steps.size(), c.left) << c.name;
        // No walk was sent, so nothing may be marked pending; the queue would otherwise wait for
        // an answer that never comes.
        if (got != "walk") {
            EXPECT_FALSE(q.pending_walk.has_value()) << c.name;
        }
    }
}

// A turn holds the queue through awaiting_turn, not through the timer. Once the flag is cleared
// the following walk is free to go.
TEST(MoveQueue, ATurnLeavesThePaceSoTheNextWalkMayFollowAtOnce) {
    Ground g;
    // The bare tile has a step time of 0, so sending a walk onto it starts no new pace.
    g.put({100, 99, 7}, {kBare});
    MovementQueue q;
    q.steps = {Direction::West, WalkDirection::North, WalkDirection::North};
    const PlayerState player{kHere, 220, false};
    ASSERT_TRUE(std::holds_alternative<SendTurn>(take_next_step(q, player, g.map, 16ms)));
    EXPECT_TRUE(q.awaiting_turn);
    q.awaiting_turn = false;  // the local facing change was seen
    // One millisecond is enough because the turn before it started no pace of its own.
    ASSERT_TRUE(std::holds_alternative<SendWalk>(take_next_step(q, player, g.map, 1ms)));
    EXPECT_TRUE(q.step_timer.finished()) << "a tile without a ground speed leaves the pace as it was";
}

// The answer is compared with the predicted target first. If they differ, the step is measured
// again from the tile the walk left, or from the creature's tile when nothing is pending, and must
// be one step on the same floor to count as a correction.
TEST(WalkAnswers, ConfirmationsAndCorrections) {
    struct Case {
        std::string name;
        std::optional<WalkDirection> pending;  // predicted from kHere
        Position player;                       // where the creature is drawn now
        Position server;
        std::string outcome;  // "confirmed", "corrected", "unexplained"
        std::optional<WalkDirection> direction;
        std::optional<Position> from;
        std::chrono::milliseconds duration{0};
    };
    const Position north{100, 99, 7};
    // In the diagonal case the server says (101, 101). From the drawn tile (100, 99) that is two
    // rows off, but from kHere it is one step SouthEast, so the start tile must be the one before
    // the prediction. A server position equal to kHere gives no direction at all and ends as
    // unexplained.
    const std::vector<Case> cases{
        {"as predicted", WalkDirection::North, north, north, "confirmed", WalkDirection::North, std::nullopt},
        {"moved East instead of North", WalkDirection::North, north, {101, 100, 7}, "corrected", WalkDirection::East,
         kHere, 300ms},
        {"a diagonal correction takes three times as long", WalkDirection::North, north, {101, 101, 7}, "corrected",
         WalkDirection::SouthEast, kHere, 900ms},
        {"onto a tile without ground speed: 1 ms", WalkDirection::North, north, {99, 100, 7}, "corrected",
         WalkDirection::West, kHere, 1ms},
        {"another floor", WalkDirection::North, north, {100, 99, 6}, "unexplained", std::nullopt, std::nullopt},
        {"two tiles away", WalkDirection::North, north, {100, 98, 7}, "unexplained", std::nullopt, std::nullopt},
        {"back on the tile stepped from", WalkDirection::North, north, kHere, "unexplained", std::nullopt,
         std::nullopt},
        {"nothing pending: from where the creature is", std::nullopt, kHere, {100, 101, 7}, "corrected",
         WalkDirection::South, kHere, 300ms},
    };
    for (const Case& c : cases) {
        Ground g;
        // West of the start lies ground without a speed, whose step time of 0 is raised to 1 ms in
        // a correction.
        g.put({99, 100, 7}, {kBare});
        MovementQueue q;
        // One queued step shows whether the answer kept the plan or dropped it.
        q.steps = {WalkDirection::North};
        // Both fields are set together, as a sent walk leaves them. The target is the tile one
        // step from kHere, (100, 99, 7) for North.
        if (c.pending) {
            q.pending_walk = c.pending;
            q.pending_target = player::steps::moved(kHere, *c.pending);
        }
        const AckOutcome out = settle_walk(q, {c.player, 220, false}, c.server, g.map);
        // The pending step is cleared whatever the answer, even an unexplained one, because
        // take_next_step sends no walk while one is pending.
        EXPECT_FALSE(q.pending_walk.has_value()) << c.name;
        EXPECT_FALSE(q.pending_target.has_value()) << c.name;
        if (c.outcome == "confirmed") {
            ASSERT_TRUE(std::holds_alternative<WalkConfirmed>(out)) << c.name;
            EXPECT_EQ(std::get<WalkConfirmed>(out).direction, *c.direction) << c.name;
            EXPECT_EQ(q.steps.size(), 1u) << c.name << ": the queue is kept";
        } else if (c.outcome == "corrected") {
            ASSERT_TRUE(std::holds_alternative<WalkCorrected>(out)) << c.name;
            const auto& fix = std::get<WalkCorrected>(out);
            EXPECT_EQ(fix.direction, *c.direction) << c.name;
            EXPECT_EQ(fix.from, *c.from) << c.name;
            EXPECT_EQ(fix.duration, engine::Seconds(c.duration)) << c.name;
            // Timer and correction share one duration, so the next walk waits as long as the
            // corrected step takes.
            EXPECT_EQ(q.step_timer.duration(), engine::Seconds(c.duration)) << c.name << ": the pace restarts";
            // The remaining steps were planned from the predicted tile and would lead elsewhere
            // from the corrected one.
            EXPECT_TRUE(q.steps.empty()) << c.name;
        } else {
            EXPECT_TRUE(std::holds_alternative<WalkUnexplained>(out)) << c.name;
            EXPECT_TRUE(q.steps.empty()) << c.name;
        }
    }
}

// Rolling back and planning again are two calls. refuse_walk empties the queue and returns the
// tile to go back to; replan_from then fills the queue from that tile.
TEST(WalkAnswers, ARefusalRollsBackAndPlansTheWalkAgain) {
    // An empty minimap: the plans below succeed, so unknown ground counts as passable to the path
    // search.
    const map::minimap::MinimapData unknown_ground;
    MovementQueue q;
    q.steps = {WalkDirection::East, WalkDirection::East};
    q.pending_walk = WalkDirection::NorthEast;
    q.pending_target = Position{101, 99, 7};
    // The start tile is worked out by undoing the pending step: NorthEast led to (101, 99), so one
    // West and one South gives (100, 100).
    const std::optional<Position> back = refuse_walk(q);
    EXPECT_EQ(back, kHere);
    EXPECT_TRUE(q.steps.empty());
    EXPECT_FALSE(q.pending_walk.has_value());

    // The first optional position is the target of an interaction, the second that of a plain
    // walk. With both empty there is nothing to plan.
    EXPECT_EQ(replan_from(q, kHere, std::nullopt, std::nullopt, unknown_ground), Replan::Nothing);
    EXPECT_TRUE(q.steps.empty()) << "a refused keyboard step plans nothing";

    // Four tiles East take four steps, since a plain walk ends on its target.
    EXPECT_EQ(replan_from(q, kHere, std::nullopt, Position{104, 100, 7}, unknown_ground), Replan::Planned);
    EXPECT_EQ(q.steps.size(), 4u);
    // With both positions given the interaction decides. Three steps rather than seven also show
    // that a new plan replaces the old one.
    EXPECT_EQ(replan_from(q, kHere, Position{104, 100, 7}, Position{104, 100, 7}, unknown_ground), Replan::Planned);
    EXPECT_EQ(q.steps.size(), 3u) << "an interaction walk ends next to its target";

    // A target on another floor has no path, and the result names which kind of target failed.
    EXPECT_EQ(replan_from(q, kHere, std::nullopt, Position{100, 100, 6}, unknown_ground), Replan::NoWayForTarget);
    // The target is on the same floor over equally unknown ground, but 100 tiles away, which is
    // too far for a plan.
    EXPECT_EQ(replan_from(q, kHere, Position{200, 100, 7}, std::nullopt, unknown_ground), Replan::NoWayForAction);

    MovementQueue idle;
    EXPECT_FALSE(refuse_walk(idle).has_value()) << "nothing pending: nothing to roll back";
}

// The window reaches 8 tiles West, 9 East, 6 North and 7 South of the player, which makes 18
// columns and 14 rows. The order of positions matters because the server's tiles are matched to
// them by index.
TEST(Strips, RowsAndColumnsOfTheWindowInTheServersOrder) {
    struct Case {
        std::string name;
        Position player;
        std::uint8_t floor;
        WalkDirection direction;
        std::size_t count;
        Position first;
        Position last;
    };
    // A diagonal step reveals a row and a column sharing a corner: 18 + 14 - 1 = 31. Floors above
    // shift by +1 in x and y per level, floors below by -1. At x = 3 the row would start at -5 and
    // is cut to 0 to 12, 13 tiles. At 65530 the columns run from 65522 to 65535, 14 tiles, and the
    // rows from 65524, 12 tiles less the corner, giving 11.
    const std::vector<Case> cases{
        {"North: the top row", {100, 100, 7}, 7, WalkDirection::North, 18, {92, 94, 7}, {109, 94, 7}},
        {"South: the bottom row", {100, 100, 7}, 7, WalkDirection::South, 18, {92, 107, 7}, {109, 107, 7}},
        {"East: the right column", {100, 100, 7}, 7, WalkDirection::East, 14, {109, 94, 7}, {109, 107, 7}},
        {"West: the left column", {100, 100, 7}, 7, WalkDirection::West, 14, {92, 94, 7}, {92, 107, 7}},
        {"NorthEast: row, then the column below the corner", {100, 100, 7}, 7, WalkDirection::NorthEast, 31,
         {92, 94, 7}, {109, 107, 7}},
        {"SouthWest: row, then the column above the corner", {100, 100, 7}, 7, WalkDirection::SouthWest, 31,
         {92, 107, 7}, {92, 106, 7}},
        {"two floors above: shifted +2", {100, 100, 10}, 8, WalkDirection::North, 18, {94, 96, 8}, {111, 96, 8}},
        {"two floors below: shifted −2", {100, 100, 10}, 12, WalkDirection::North, 18, {90, 92, 12}, {107, 92, 12}},
        {"near the edge x = 3: 13 positions", {3, 100, 7}, 7, WalkDirection::North, 13, {0, 94, 7}, {12, 94, 7}},
        {"at the far edge the bounds stay in range", {65530, 65530, 7}, 7, WalkDirection::SouthEast, 14 + 11,
         {65522, 65535, 7}, {65535, 65534, 7}},
    };
    for (const Case& c : cases) {
        const auto strip = strip_positions(c.player, c.floor, c.direction);
        // Stops the test on a wrong count, so front and back are never read from an empty strip.
        ASSERT_EQ(strip.size(), c.count) << c.name;
        EXPECT_EQ(strip.front(), c.first) << c.name;
        EXPECT_EQ(strip.back(), c.last) << c.name;
        // Compares all pairs, which would catch a diagonal strip listing its corner in both the
        // row and the column.
        for (std::size_t i = 0; i < strip.size(); ++i)
            for (std::size_t j = i + 1; j < strip.size(); ++j) ASSERT_NE(strip[i], strip[j]) << c.name << ": repeated";
    }
}

}  // namespace

namespace {

// Each floor group is laid over the strip that strip_positions gives for that floor. A bad floor
// number costs just its own group, but an unknown item ends the handling of all that follows.
TEST(WalkAnswers, TheStripsOfAConfirmedStepAreStoredUntilAnUnknownItem) {
    using network::messages::FloorTiles;
    test_support::MapApp app(test_support::item_catalogue({{kGrass, {test_support::ItemFlag::IsGround}, {}, 150}}));
    // A North strip holds 18 positions, so the last two of these tiles have no place.
    std::vector<network::messages::TileItems> twenty(20, test_support::wire_tile({{kGrass, 0}}));
    // Item 999 is not in the catalogue. Valid tiles follow it in the same group and in the next
    // one, so the test can see that both are left out.
    const std::vector<FloorTiles> groups{
        {7, twenty},
        {16, twenty},   // no such floor: dropped with a warning, the rest still handled
        {255, twenty},  // likewise
        {6, {test_support::wire_tile({{kGrass, 0}}), test_support::wire_tile({{999, 0}}),
             test_support::wire_tile({{kGrass, 0}})}},
        {5, {test_support::wire_tile({{kGrass, 0}})}},
    };
    // The position after the step: the new row lies 6 tiles North of it, at y = 93.
    const Position player{100, 99, 7};
    engine::CommandQueue queue;
    engine::Commands commands(app.world(), queue);
    const test_support::LogCapture log;
    store_walk_strips(groups, player, WalkDirection::North, app.res<map::storage::Map>(),
                      app.read<core::items::ItemConfigs>(), app.res<map::minimap::MinimapData>(),
                      app.res<items::instancing::ChangedTileQueue>(), commands);
    // Commands are collected during the call and take effect here, before the world is checked.
    app.world().apply(queue);

    std::vector<std::string> warnings;
    // Keeps warnings alone. The exact comparison below therefore also shows that the unknown item
    // logs none.
    for (const std::string& line : log.lines())
        if (line.starts_with("warning ")) warnings.push_back(line);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "warning velmoran_client::player::movement: walk answer's strip of floor 16 around "
                            "Tile(100, 99, 7) lies on no floor the client keeps; dropped",
                            "warning velmoran_client::player::movement: walk answer's strip of floor 255 around "
                            "Tile(100, 99, 7) lies on no floor the client keeps; dropped",
                        }))
        << "one warning per dropped group";

    // The queue holds stored tiles in the order they arrived, so its size shows where handling
    // stopped: the unknown tile itself is not in it.
    const auto& changed = app.read<items::instancing::ChangedTileQueue>().positions;
    ASSERT_EQ(changed.size(), 18u + 1u) << "18 of floor 7, the first of floor 6";
    EXPECT_EQ(changed.front(), (Position{92, 93, 7}));
    EXPECT_EQ(changed[17], (Position{109, 93, 7}));
    // The row for floor 7 starts at (92, 93); one level up adds 1 to both coordinates.
    EXPECT_EQ(changed.back(), (Position{93, 94, 6})) << "floor 6 is seen one tile shifted";
    const auto& map = app.read<map::storage::Map>();
    EXPECT_TRUE(map.is_walkable({109, 93, 7}));
    // The 18 positions run from x = 92 to 109, so a nineteenth tile would have landed at 110.
    EXPECT_FALSE(map.tile({110, 93, 7})) << "the two surplus tiles are ignored";
    EXPECT_FALSE(map.tile({95, 94, 6})) << "nothing after the unknown item";
    // Floor 5 is shifted by two, so its first tile would have been at (94, 95).
    EXPECT_FALSE(map.tile({94, 95, 5})) << "nor in a later group";
    // Stored tiles reach the minimap as well as the map; this one is in the middle of the new row.
    EXPECT_TRUE(app.read<map::minimap::MinimapData>().tile_at({100, 93, 7}).has_value());
}

}  // namespace
