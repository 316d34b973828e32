// Draw order: the depth of a world sprite from its tile, band and sub-order
// relative to the player's view, and the systems that keep the origin and
// the translations' z up to date.
#include "src/map/draw_order.hpp"
#include "tests/support/map_world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using map::draw_order::depth;
using map::draw_order::DrawOrder;
using map::draw_order::DrawOrigin;
using map::position::Position;

struct DepthCase {
    std::string name;
    DrawOrigin origin;
    DrawOrder order;
    float want;
};

// Cell = 22·((3·f + layer)·18 + row) + col, depth = cell·256 + sub.
TEST(Depth, FormulaAndItsWorkedExample) {
    const DrawOrigin o{92, 194, 7};  // player at (100, 200, 7)
    const std::vector<DepthCase> cases{
        {"creature at rest on the player's tile", o, {1, 128, {100, 200, 7}}, 2582144},
        {"ground item of that tile", o, {0, 0, {100, 200, 7}}, 2480640},
        {"one tile east: next column", o, {0, 0, {101, 200, 7}}, (22 * 440 + 11) * 256},
        {"one tile south: next row", o, {0, 0, {100, 201, 7}}, (22 * 441 + 10) * 256},
        {"far west lands on column 0", o, {0, 3, {0, 200, 7}}, (22 * 440 + 0) * 256 + 3},
        {"far east lands on column 21", o, {0, 0, {60000, 200, 7}}, (22 * 440 + 21) * 256},
        {"far north lands on row 0", o, {0, 0, {100, 0, 7}}, (22 * 432 + 10) * 256},
        {"far south lands on row 17", o, {0, 0, {100, 65535, 7}}, (22 * 449 + 10) * 256},
        // One floor up is drawn one tile up and left, so the tile of floor 6
        // drawn over the player's, (101, 201, 6), takes its row and column.
        {"floor 6 over the player", o, {0, 0, {101, 201, 6}}, (22 * (9 * 54 + 8) + 10) * 256},
        {"floors above 15 count as 15", o, {1, 0, {100, 200, 40}}, (22 * (1 * 18 + 17) + 21) * 256},
        // A player near 0 gives a negative origin; nothing wraps.
        {"negative origin", {-5, -4, 7}, {0, 0, {0, 0, 7}}, (22 * (8 * 54 + 6) + 7) * 256},
    };
    for (const DepthCase& c : cases) EXPECT_EQ(depth(c.order, c.origin), c.want) << c.name;
}

TEST(Depth, FloorsThenBandsThenRowsThenColumnsThenSubOrder) {
    const DrawOrigin o{92, 194, 7};
    // The frontmost thing of floor 7 stays behind the backmost of floor 6,
    // wherever they are.
    const float front7 = depth({1, 255, {65535, 65535, 7}}, o);
    const float back6 = depth({0, 0, {0, 0, 6}}, o);
    EXPECT_LT(front7, back6);
    EXPECT_LT(depth({0, 255, {109, 207, 7}}, o), depth({1, 0, {92, 194, 7}}, o)) << "objects over ground";
    EXPECT_LT(depth({1, 255, {109, 200, 7}}, o), depth({1, 0, {92, 201, 7}}, o)) << "south over north";
    EXPECT_LT(depth({1, 255, {100, 200, 7}}, o), depth({1, 0, {101, 200, 7}}, o)) << "east over west";
    EXPECT_LT(depth({1, 64, {100, 200, 7}}, o), depth({1, 65, {100, 200, 7}}, o)) << "sub order";
    // The largest possible depth stays below the camera's far bound.
    EXPECT_LT(depth({2, 255, {65535, 65535, 0}}, {0, 0, 15}), map::draw_order::kDepthBound);
}

// Entities with DrawOrder in the map module's app, with a player.
class DrawOrderSystems : public testing::Test {
protected:
    DrawOrderSystems() : map_app(core::items::ItemConfigs{}) {
        map_app.app.add_systems(engine::Last, [this](engine::Query<engine::Entity, engine::Changed<engine::Transform>> q) {
            moved = q.count();
        });
    }
    engine::Entity sprite(DrawOrder order) {
        return map_app.world().spawn(order, engine::Transform::from_xyz(5, 6, 0));
    }
    float z(engine::Entity e) { return map_app.world().get<engine::Transform>(e)->translation.z; }

    test_support::MapApp map_app;
    std::size_t moved = 0;
};

TEST_F(DrawOrderSystems, DepthsFollowChangedOrdersAndTheMovingPlayerOnly) {
    const engine::Entity player = map_app.world().spawn(player::components::Player{}, Position{100, 200, 7});
    const engine::Entity a = sprite({1, 128, {100, 200, 7}});
    const engine::Entity b = sprite({0, 0, {100, 200, 7}});
    map_app.app.update();
    EXPECT_EQ(map_app.read<DrawOrigin>(), (DrawOrigin{92, 194, 7}));
    EXPECT_EQ(z(a), 2582144.0f);
    EXPECT_EQ(z(b), 2480640.0f);
    EXPECT_EQ(map_app.world().get<engine::Transform>(a)->translation.x, 5.0f) << "x and y are not this system's";

    map_app.app.update();
    EXPECT_EQ(moved, 0u) << "unchanged orders and origin write nothing";

    map_app.world().get_mut<DrawOrder>(a)->edit().sub = 130;
    map_app.app.update();
    EXPECT_EQ(z(a), 2582146.0f);
    EXPECT_EQ(moved, 1u);

    map_app.world().get_mut<Position>(player)->edit().x = 101;
    map_app.app.update();
    EXPECT_EQ(map_app.read<DrawOrigin>(), (DrawOrigin{93, 194, 7}));
    EXPECT_EQ(z(b), depth({0, 0, {100, 200, 7}}, {93, 194, 7}));
    EXPECT_EQ(moved, 2u) << "one step of the player recomputes every sprite";

    map_app.world().get_mut<engine::Transform>(b)->edit().translation.z = std::numeric_limits<float>::quiet_NaN();
    map_app.world().mark_changed<DrawOrder>(b);
    map_app.app.update();
    EXPECT_FALSE(std::isnan(z(b))) << "a NaN depth is replaced";
}

TEST_F(DrawOrderSystems, WithoutAPlayerTheOriginStays) {
    map_app.res<DrawOrigin>() = DrawOrigin{1, 2, 3};
    map_app.app.update();
    EXPECT_EQ(map_app.read<DrawOrigin>(), (DrawOrigin{1, 2, 3}));
}

}  // namespace
