// Path search over small hand-made minimaps: the cost model (known, blocked
// and unknown tiles, diagonals), the distance limits and the longest path,
// the three goal kinds, and the bounds of an unreachable search.
#include "src/player/pathfinding.hpp"
#include "src/player/steps.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

using map::minimap::MinimapData;
using map::position::Position;
using network::messages::WalkDirection;
using namespace player::pathfinding;

// Makes the chunk of `anchor` exist (so that its unset cells are known-clear,
// not missing) by recording one far corner cell.
void touch_chunk(MinimapData& m, Position anchor) {
    const Position corner{static_cast<std::uint16_t>(anchor.x | 63), static_cast<std::uint16_t>(anchor.y | 63), anchor.z};
    m.record(corner, 100, 0);
}

void fill(MinimapData& m, Position from, Position to, std::uint8_t speed) {
    for (std::uint16_t y = from.y; y <= to.y; ++y)
        for (std::uint16_t x = from.x; x <= to.x; ++x) m.record({x, y, from.z}, speed, 0);
}

// Walks the directions from start, checking each step enters a tile the
// minimap allows; the end tile and the summed cost.
struct Walked {
    Position end;
    std::uint32_t cost = 0;
    bool entered_blocked = false;
};
Walked walk(const MinimapData& m, Position start, const std::vector<WalkDirection>& dirs) {
    Walked w{start};
    for (WalkDirection d : dirs) {
        const Position next = player::steps::moved(w.end, d);
        bool found = false;
        for (auto [p, c] : successors(w.end, m))
            if (p == next) {
                w.cost += c;
                found = true;
            }
        if (!found) w.entered_blocked = true;
        w.end = next;
    }
    return w;
}

TEST(Successors, ListEightDirectionsInOrderWithCostsAndSkipBlockedTiles) {
    MinimapData m;
    const Position c{100, 100, 7};
    m.record({100, 99, 7}, 150, 0);  // North: known, 150
    m.record({101, 100, 7}, 0, 0);   // East: blocked
    m.record({99, 99, 7}, 40, 0);    // NorthWest: known, 40 -> diagonal 120
    const auto got = successors(c, m);
    const std::vector<std::pair<Position, std::uint32_t>> want{
        {{100, 99, 7}, 150}, {{100, 101, 7}, 10}, {{99, 100, 7}, 10}, {{101, 99, 7}, 30},
        {{99, 99, 7}, 120},  {{101, 101, 7}, 30}, {{99, 101, 7}, 30}};
    EXPECT_EQ(got, want);

    const auto at_edge = successors({0, 5, 3}, m);
    EXPECT_EQ(at_edge[3].first, (Position{65535, 5, 3})) << "West of x = 0 wraps";
}

struct PathCase {
    std::string name;
    Position start;
    Position goal;
    std::optional<std::size_t> steps;  // none: no path
};

TEST(PathToTile, DistanceLimitsFloorsAndTheLongestPathOnUnknownGround) {
    const MinimapData empty;  // every tile unknown, no chunk at all
    const std::vector<PathCase> cases{
        {"own tile: an empty walk", {10, 10, 7}, {10, 10, 7}, 0},
        {"50 columns: 50 steps", {100, 100, 7}, {150, 100, 7}, 50},
        {"51 columns: refused at once", {100, 100, 7}, {151, 100, 7}, std::nullopt},
        {"diagonal 49: the cheapest walk, 98 straight steps, is too long", {100, 100, 7}, {149, 149, 7},
         std::nullopt},
        {"25 across and 25 down: 50 straight steps", {100, 100, 7}, {125, 125, 7}, 50},
        {"another floor: refused", {100, 100, 7}, {101, 100, 6}, std::nullopt},
    };
    for (const PathCase& c : cases) {
        const auto path = path_to_tile(c.start, c.goal, empty);
        ASSERT_EQ(path.has_value(), c.steps.has_value()) << c.name;
        if (!path) continue;
        EXPECT_EQ(path->size(), *c.steps) << c.name;
        EXPECT_EQ(walk(empty, c.start, *path).end, c.goal) << c.name;
    }
}

TEST(PathToTile, TwoStraightStepsBeatOneDiagonalOnExploredGround) {
    MinimapData m;
    fill(m, {0, 0, 7}, {30, 30, 7}, 100);
    const auto path = path_to_tile({10, 10, 7}, {11, 11, 7}, m);
    ASSERT_TRUE(path.has_value());
    const Walked w = walk(m, {10, 10, 7}, *path);
    EXPECT_EQ(w.end, (Position{11, 11, 7}));
    EXPECT_EQ(w.cost, 200u);
    EXPECT_EQ(path->size(), 2u);
}

TEST(PathToTile, GoesAroundBlockedTilesAndNeverEntersThem) {
    MinimapData m;
    fill(m, {0, 0, 7}, {40, 40, 7}, 100);
    // A wall at x = 20 from y = 5 to y = 30, with the goal behind it.
    fill(m, {20, 5, 7}, {20, 30, 7}, 0);
    const auto path = path_to_tile({15, 20, 7}, {25, 20, 7}, m);
    ASSERT_TRUE(path.has_value());
    const Walked w = walk(m, {15, 20, 7}, *path);
    EXPECT_FALSE(w.entered_blocked);
    EXPECT_EQ(w.end, (Position{25, 20, 7}));

    // Closed in: the goal's eight neighbours are all blocked.
    MinimapData closed;
    fill(closed, {48, 48, 7}, {52, 52, 7}, 100);
    fill(closed, {49, 49, 7}, {51, 51, 7}, 0);
    closed.record({50, 50, 7}, 100, 0);
    EXPECT_FALSE(path_to_tile({40, 50, 7}, {50, 50, 7}, closed).has_value());
    EXPECT_FALSE(path_to_tile({40, 50, 7}, {49, 50, 7}, closed).has_value()) << "a blocked goal";
}

TEST(PathToTile, PrefersUnknownTilesOverDearExploredGround) {
    // Row y = 10 is explored ground of speed 150; the rows around it are
    // unknown (10 a step). The cheapest walk from (10, 10) to (15, 10) goes
    // North, five times East over unknown tiles and South onto the goal:
    // 10 + 50 + 150 = 210, cheaper than 750 straight along the row.
    MinimapData m;
    touch_chunk(m, {10, 10, 7});
    fill(m, {0, 10, 7}, {30, 10, 7}, 150);
    const auto path = path_to_tile({10, 10, 7}, {15, 10, 7}, m);
    ASSERT_TRUE(path.has_value());
    const Walked w = walk(m, {10, 10, 7}, *path);
    EXPECT_EQ(w.end, (Position{15, 10, 7}));
    EXPECT_EQ(w.cost, 210u);
}

TEST(PathToTile, TheCheapestPathIsRefusedWhenLongerThan51Positions) {
    // The row of start and goal is dear (254 a tile) up to the tile before
    // the goal: the cheapest walk leaves it at once and comes back onto the
    // goal, two steps more than the distance. 40 columns: 42 steps,
    // accepted; 50 columns: 52 steps, 53 positions, refused although a walk
    // of 50 steps exists.
    const auto dear_row_to = [](std::uint16_t goal_x) {
        MinimapData m;
        touch_chunk(m, {100, 100, 7});
        touch_chunk(m, {150, 100, 7});
        fill(m, {101, 100, 7}, {static_cast<std::uint16_t>(goal_x - 1), 100, 7}, 254);
        return m;
    };
    const MinimapData forty = dear_row_to(140);
    const auto near = path_to_tile({100, 100, 7}, {140, 100, 7}, forty);
    ASSERT_TRUE(near.has_value());
    EXPECT_EQ(near->size(), 42u);
    EXPECT_EQ(walk(forty, {100, 100, 7}, *near).cost, 420u);
    EXPECT_FALSE(path_to_tile({100, 100, 7}, {150, 100, 7}, dear_row_to(150)).has_value());
}

TEST(PathNextTo, EndsBesideTheGoalWithinOneMoreTileOfReach) {
    const MinimapData empty;
    const std::vector<PathCase> cases{
        {"from the goal: nothing to walk", {10, 10, 7}, {10, 10, 7}, 0},
        {"diagonally next to it: nothing to walk", {10, 10, 7}, {11, 11, 7}, 0},
        {"51 columns: 50 steps", {100, 100, 7}, {151, 100, 7}, 50},
        {"52 columns: refused", {100, 100, 7}, {152, 100, 7}, std::nullopt},
        {"another floor: refused", {100, 100, 7}, {102, 100, 8}, std::nullopt},
    };
    for (const PathCase& c : cases) {
        const auto path = path_next_to(c.start, c.goal, empty);
        ASSERT_EQ(path.has_value(), c.steps.has_value()) << c.name;
        if (!path) continue;
        EXPECT_EQ(path->size(), *c.steps) << c.name;
        const Position end = walk(empty, c.start, *path).end;
        EXPECT_LE(cheb(end, c.goal), 1u) << c.name;
        if (!path->empty()) {
            EXPECT_EQ(cheb(end, c.goal), 1u) << c.name << ": the goal itself does not pass";
        }
    }
}

TEST(PathNextToBoth, EndsOnATileNextToBothThings) {
    const MinimapData empty;
    const Position start{10, 20, 7};
    const auto path = path_next_to_both(start, {20, 20, 7}, {22, 20, 7}, empty);
    ASSERT_TRUE(path.has_value());
    const Position end = walk(empty, start, *path).end;
    EXPECT_EQ(end.x, 21);
    EXPECT_TRUE(end.y >= 19 && end.y <= 21) << end.y;

    const auto closer = path_next_to_both(start, {20, 20, 7}, {21, 20, 7}, empty);
    ASSERT_TRUE(closer.has_value());
    const Position stop = walk(empty, start, *closer).end;
    EXPECT_LE(cheb(stop, {20, 20, 7}), 1u);
    EXPECT_LE(cheb(stop, {21, 20, 7}), 1u);
    EXPECT_EQ(stop, (Position{20, 20, 7})) << "the first thing's own tile qualifies and is the nearest";

    EXPECT_EQ(path_next_to_both({21, 21, 7}, {20, 20, 7}, {22, 20, 7}, empty), std::vector<WalkDirection>{});
}

TEST(PathToDirections, MapsEachNeighbourPairToItsDirection) {
    const Position o{10, 10, 7};
    std::vector<Position> path{o};
    std::vector<WalkDirection> want;
    for (WalkDirection d : player::steps::kAllDirections) {
        path.push_back(player::steps::moved(path.back(), d));
        want.push_back(d);
    }
    EXPECT_EQ(path_to_directions(path), want);
    EXPECT_EQ(path_to_directions({o, o}), std::vector<WalkDirection>{WalkDirection::North}) << "no move reads as North";
    EXPECT_TRUE(path_to_directions({o}).empty());
}

}  // namespace
