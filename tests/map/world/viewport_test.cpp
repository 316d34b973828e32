// The view test (floors and the 18 × 14 window per floor) and the eviction of
// tiles that leave the view.
#include "src/map/viewport.hpp"
#include "tests/support/map_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using map::position::Position;
using map::viewport::FloorRange;
using map::viewport::is_visible;
using map::viewport::visible_floors;

TEST(VisibleFloors, AboveGroundAllEightElseTwoUpAndDownWithinTheUnderground) {
    struct Case {
        std::uint8_t z;
        FloorRange want;
    };
    for (const Case& c : std::vector<Case>{{0, {0, 7}}, {7, {0, 7}}, {8, {8, 10}}, {9, {8, 11}}, {12, {10, 14}},
                                           {13, {11, 15}}, {14, {12, 15}}, {15, {13, 15}}}) {
        EXPECT_EQ(visible_floors(c.z), c.want) << "centre on floor " << int(c.z);
    }
}

struct VisibleCase {
    Position center;
    std::optional<Position> second;
    Position p;
    bool visible;
};

TEST(IsVisible, WindowPerFloorShiftedOneTilePerFloorUp) {
    const std::vector<VisibleCase> cases{
        // Centre (100, 100, 7): floor 7 shows x 92..109, y 94..107.
        {{100, 100, 7}, {}, {92, 94, 7}, true},
        {{100, 100, 7}, {}, {109, 107, 7}, true},
        {{100, 100, 7}, {}, {91, 100, 7}, false},
        {{100, 100, 7}, {}, {110, 100, 7}, false},
        {{100, 100, 7}, {}, {100, 93, 7}, false},
        {{100, 100, 7}, {}, {100, 108, 7}, false},
        // Floor 6 is one up: x 93..110, y 95..108.
        {{100, 100, 7}, {}, {110, 108, 6}, true},
        {{100, 100, 7}, {}, {92, 100, 6}, false},
        {{100, 100, 7}, {}, {107, 107, 0}, true},  // seven up: x 99..116, y 101..114
        {{100, 100, 7}, {}, {100, 100, 0}, false},
        {{100, 100, 7}, {}, {100, 100, 8}, false},
        // Centre (100, 100, 9): floors 8 to 11; floor 11 (two down) x 90..107, y 92..105.
        {{100, 100, 9}, {}, {90, 92, 11}, true},
        {{100, 100, 9}, {}, {108, 100, 11}, false},
        {{100, 100, 9}, {}, {100, 100, 12}, false},
        {{100, 100, 9}, {}, {100, 100, 7}, false},
        {{100, 100, 14}, {}, {94, 96, 12}, true},  // two up: x 94..111, y 96..109
        {{100, 100, 14}, {}, {93, 100, 12}, false},
        {{100, 100, 14}, {}, {100, 100, 11}, false},
        {{100, 100, 14}, {}, {101, 101, 15}, true},
        // Lower bounds stop at 0.
        {{3, 3, 7}, {}, {0, 0, 7}, true},
        {{3, 3, 7}, {}, {12, 10, 7}, true},
        {{3, 3, 7}, {}, {13, 10, 7}, false},
        // Out of view of the centre, in view of the second centre.
        {{100, 100, 7}, Position{120, 100, 7}, {125, 100, 7}, true},
        {{100, 100, 7}, Position{120, 100, 7}, {135, 100, 7}, false},
        // Near the far edge the window ends at 65535 instead of wrapping to
        // small coordinates (which would hide the edge and show x 0..3).
        {{65530, 100, 7}, {}, {65535, 100, 7}, true},
        {{65530, 100, 7}, {}, {3, 100, 7}, false},
        {{100, 65534, 1}, {}, {110, 65535, 0}, true},
    };
    for (const VisibleCase& c : cases) {
        EXPECT_EQ(is_visible(c.center, c.second, c.p), c.visible)
            << fmt::format("centre {} second {} p {}", c.center, c.second ? fmt::format("{}", *c.second) : "none",
                           c.p);
    }
}

using map::storage::Map;
using test_support::ItemFlag;

// The map module in game with a player creature and a few tiles around
// (100, 100, 7).
class Eviction : public testing::Test {
protected:
    Eviction() : map_app(test_support::item_catalogue({{1, {ItemFlag::IsGround}}})) {}

    void put(Position p, bool items, bool creature) {
        map::storage::Tile& t = map().tile_mut(p);
        if (items) t.items = test_support::tile_items(map_app.res<core::items::ItemConfigs>(), {1});
        if (creature) map().place_agent(network::messages::AgentId{static_cast<std::uint16_t>(p.x)}, p);
    }
    Map& map() { return map_app.res<Map>(); }
    std::vector<Position> queued() {
        const auto& q = map_app.res<items::instancing::ChangedTileQueue>().positions;
        return {q.begin(), q.end()};
    }
    void set_center(Position c) { map_app.world().insert_resource(map::viewport::ViewportCenter{c}); }

    test_support::MapApp map_app;
};

TEST_F(Eviction, TilesOutOfViewLoseTheirItemsAndGoUnlessACreatureStandsThere) {
    const Position in_view{100, 100, 7}, gone{80, 100, 7}, kept{80, 101, 7}, bare{80, 102, 7}, empty_in_view{95, 95, 7};
    put(in_view, true, false);
    put(gone, true, false);
    put(kept, true, true);
    put(bare, false, false);
    put(empty_in_view, false, false);
    set_center({100, 100, 7});
    map_app.app.update();

    EXPECT_EQ(map().tile(in_view)->items.size(), 1u);
    EXPECT_EQ(map().tile(gone), nullptr);
    ASSERT_NE(map().tile(kept), nullptr);
    EXPECT_TRUE(map().tile(kept)->items.empty());
    EXPECT_EQ(map().agents_at(kept).size(), 1u);
    EXPECT_EQ(map().tile(bare), nullptr) << "an empty tile out of view goes, unqueued";
    EXPECT_NE(map().tile(empty_in_view), nullptr);
    auto q = queued();
    std::sort(q.begin(), q.end(), [](Position a, Position b) { return a.y < b.y; });
    EXPECT_EQ(q, (std::vector<Position>{gone, kept}));
}

TEST_F(Eviction, NothingGoesWithoutACentreOrWhileNeitherCentreNorPlayerMoves) {
    const Position far{10, 10, 7};
    put(far, true, false);
    map_app.app.update();
    EXPECT_NE(map().tile(far), nullptr) << "no centre yet";

    set_center({100, 100, 7});
    map_app.app.update();
    EXPECT_EQ(map().tile(far), nullptr);

    put(far, true, false);  // stored again (a tile update) while nothing moves
    map_app.app.update();
    EXPECT_NE(map().tile(far), nullptr);
}

TEST_F(Eviction, TheTilesAroundThePlayersPredictedStepStay) {
    set_center({100, 100, 7});
    map_app.app.update();
    // The player walked ahead of the centre, which only moves with confirmed
    // steps: a tile in view only from the player's position stays.
    const Position ahead{111, 100, 7};
    put(ahead, true, false);
    const engine::Entity player =
        map_app.world().spawn(player::components::Player{}, Position{102, 100, 7});
    map_app.app.update();
    EXPECT_NE(map().tile(ahead), nullptr);

    map_app.world().get_mut<Position>(player)->edit().x = 101;
    map_app.app.update();
    EXPECT_EQ(map().tile(ahead), nullptr) << "the player's move alone re-runs the eviction";
}

}  // namespace
