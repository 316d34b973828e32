// The map drawn offscreen from the sample pack: two floors in depth order,
// the roof shown from outside and hidden from under it.
#include "tests/map/scene/map_scene.hpp"

namespace {

using namespace map_scene;

TEST_F(MapScene, TwoFloorsWithItemsWallsAndALargeObjectInDepthOrder) {
    describe({104, 101, 7});
    stand_at({104, 101, 7});
    settle();
    const auto image = shot("map_two_floors.png");

    // The roof of floor 6 over the house: tile (100, 100, 6) is drawn where
    // floor 7's (99, 99) lies.
    EXPECT_TRUE(reddish(at(image, 32 * 99 + 16, -32 * 99 - 16)));
    // South of the roof, the house's stone floor and the coins show; the
    // grass beside the path is green.
    EXPECT_TRUE(greenish(at(image, 32 * 104 + 4, -32 * 103 - 4)));
    // The pillar stands in front of the grass it is on.
    EXPECT_TRUE(greyish(at(image, 32 * 102 + 16, -32 * 97 - 16)));
}

TEST_F(MapScene, TheRoofIsHiddenWhenThePlayerStandsUnderIt) {
    describe({104, 101, 7});
    stand_at({104, 101, 7});
    settle();
    // Walked into the house: the server describes the view around it anew.
    describe({98, 99, 7});
    stand_at({98, 99, 7});
    settle();
    const auto image = shot("map_under_roof.png");

    // The table (64 × 64, on tile (100, 99)) reaches up and left into
    // (99, 98): its top-left quarter is drawn over that tile's stone floor.
    const engine::Vec2 table_top = on_sprite(32 * 99, -32 * 98, 24, 30);
    EXPECT_TRUE(brown(at(image, table_top.x, table_top.y)));
    // The north wall of the house is drawn over the ground below it.
    EXPECT_TRUE(greyish(at(image, 32 * 98 + 16, -32 * 97 - 12)));
    // Where the roof was, the floor of the house shows.
    EXPECT_FALSE(reddish(at(image, 32 * 97 + 16, -32 * 99 - 16)));
}

}  // namespace
