/*
 * Checks that positions compare and hash by value, print in two text forms, and pass the floor
 * check at 15 but not at 16.
 */
#include "src/map/position.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace map::position {
namespace {

TEST(Position, ComparedAndHashedByAllThreeFields) {
    // Equality that ignored z would merge {1, 2, 3} with {1, 2, 4}, and one blind to field order
    // would merge the permutations, leaving the set smaller than the list.
    const std::vector<Position> distinct{{1, 2, 3}, {2, 1, 3}, {1, 2, 4}, {1, 3, 2}, {0, 0, 0}, {65535, 65535, 255}};
    std::unordered_set<Position> set(distinct.begin(), distinct.end());
    EXPECT_EQ(set.size(), distinct.size());
    EXPECT_TRUE(set.contains(Position{1, 2, 3}));
    EXPECT_FALSE(set.contains(Position{3, 2, 1}));
    EXPECT_NE((Position{1, 2, 3}), (Position{1, 2, 4}));
}

TEST(Position, DebugAndShortForms) {
    EXPECT_EQ(fmt::format("{}", Position{1, 2, 3}), "Position { x: 1, y: 2, z: 3 }");
    EXPECT_EQ(tile_form(Position{65535, 0, 15}), "Tile(65535, 0, 15)");
}

TEST(Position, FloorsAboveFifteenCannotIndexAFloorTable) {
    EXPECT_TRUE(has_valid_floor({0, 0, 0}));
    EXPECT_TRUE(has_valid_floor({0, 0, 15}));
    // First value past the limit; z itself can hold up to 255.
    EXPECT_FALSE(has_valid_floor({0, 0, 16}));
    EXPECT_FALSE(has_valid_floor({0, 0, 255}));
}

}  // namespace
}  // namespace map::position
