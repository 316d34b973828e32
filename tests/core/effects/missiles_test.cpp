// Missiles: the direction sprite chosen by sector, the flight time by
// distance, and flights stepped frame by frame: where the sprite is drawn,
// which tile cell it is sorted in, and that it goes on arrival with its slot.
#include "tests/core/effects/world_shows_app.hpp"
#include "tests/support/log_capture.hpp"

#include <gmock/gmock.h>

namespace world_shows {
namespace {

using core::missiles::Missile;
using core::missiles::PatternCell;
using namespace std::chrono_literals;

TEST(MissileDirection, EightSectorsOfFortyFiveDegreesEastFirst) {
    struct Case {
        const char* what;
        float dx, dy;
        std::uint32_t sector;
        PatternCell cell;
    };
    const Case cases[] = {
        {"east", 3, 0, 0, {2, 1}},
        {"18.4° is still east", 3, -1, 0, {2, 1}},
        {"21.8° is still east", 5, -2, 0, {2, 1}},
        {"22.6° is north-east", 12, -5, 1, {2, 0}},
        {"26.6° north-east", 2, -1, 1, {2, 0}},
        {"north (smaller y)", 0, -4, 2, {1, 0}},
        {"north-west", -2, -2, 3, {0, 0}},
        {"west", -7, 0, 4, {0, 1}},
        {"south-west", -1, 1, 5, {0, 2}},
        {"south (larger y)", 0, 5, 6, {1, 2}},
        {"south-east", 4, 4, 7, {2, 2}},
        {"341.6° wraps to east", 3, 1, 0, {2, 1}},
        {"no movement faces east", 0, 0, 0, {2, 1}},
    };
    for (const Case& c : cases) {
        const std::uint32_t sector = core::missiles::flight_sector(c.dx, c.dy);
        EXPECT_EQ(sector, c.sector) << c.what;
        EXPECT_EQ(core::missiles::sector_cell(sector), c.cell) << c.what;
    }
}

TEST(MissileFlightTime, OneHundredFiftyMillisecondsTimesTheRootOfTheDistance) {
    struct Case {
        float dx, dy;
        std::chrono::milliseconds time;
    };
    const Case cases[] = {{1, 0, 150ms}, {1, 1, 178ms}, {3, 0, 259ms}, {4, 0, 300ms},
                          {0, 5, 335ms}, {9, 0, 450ms}, {0, 0, 0ms}};
    for (const Case& c : cases) EXPECT_EQ(core::missiles::flight_duration(c.dx, c.dy), c.time) << c.dx << "," << c.dy;
}

class MissilesTest : public WorldShowsApp {
protected:
    void launch(Position from, Position to, std::uint16_t id = 1) {
        ev::LaunchMissile l;
        l.from = from;
        l.to = to;
        l.missile_id = msg::MissileId{id};
        trigger(l);
    }
    std::optional<engine::Entity> missile() {
        const auto m = all<Missile>();
        return m.empty() ? std::nullopt : std::optional(m.front());
    }
};

TEST_F(MissilesTest, AFlightMovesTheSpriteAcrossTileCellsAndEndsOnArrival) {
    start();
    set_step(0.01);
    launch({100, 100, 7}, {103, 100, 7});
    const engine::Entity e = *missile();
    EXPECT_EQ(parent_of(e), floor(7));
    EXPECT_EQ(get<Missile>(e)->duration, 259ms);
    EXPECT_EQ(get<engine::Transform>(e)->translation, (engine::Vec3{3216, -3216, 0}));
    EXPECT_EQ(*get<map::draw_order::DrawOrder>(e), (map::draw_order::DrawOrder{1, 176.0f, {100, 100, 7}}));
    // The east sprite of the fire bolt: pattern (2, 1) of its 3 × 3 ids.
    const std::uint32_t slot = get<engine::render::MeshTag>(e)->value;
    const auto& group = *read<core::sprite::Appearances>().missiles.at(1);
    EXPECT_EQ(table().records()[slot].sprite, group.sprite_ids[1 * 3 + 2]);

    // 130 ms: t = 130 / 259, a little past half way.
    frame(13);
    const float t = 0.130f / 0.259f;
    EXPECT_NEAR(get<engine::Transform>(e)->translation.x, 3216 + 96 * t, 1e-3);
    EXPECT_EQ(get<engine::Transform>(e)->translation.y, -3216);
    EXPECT_EQ(get<map::draw_order::DrawOrder>(e)->tile, (Position{102, 100, 7}));

    frame(12);  // 250 ms: still flying
    ASSERT_TRUE(missile());
    frame();  // 260 ms: arrived
    EXPECT_FALSE(missile());
    EXPECT_EQ(table().free_slots(), std::vector<std::uint32_t>{slot});
}

TEST_F(MissilesTest, TheDrawOrderIsWrittenOnlyWhenTheMissileEntersAnotherCell) {
    std::vector<std::uint16_t> rows;  // the tile row at each write
    start({}, {}, [&](engine::App& app) {
        app.add_systems(engine::Last, [&](engine::Query<const map::draw_order::DrawOrder&, engine::With<Missile>,
                                                        engine::Changed<map::draw_order::DrawOrder>>
                                              written) {
            written.for_each([&](const map::draw_order::DrawOrder& order) { rows.push_back(order.tile.y); });
        });
    });
    set_step(0.01);
    launch({100, 100, 7}, {100, 109, 7});  // south, 450 ms
    frame(44);
    // The spawn, then one write per row entered.
    EXPECT_EQ(rows, (std::vector<std::uint16_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
}

TEST_F(MissilesTest, EdgeCasesOfLaunchesAndFlights) {
    auto short_ids = group_on("missiles", 9, 3, 2);
    short_ids->pattern_x = 3;
    short_ids->pattern_y = 3;
    auto big = group_on("big", 10, 0);
    big->pattern_x = 3;
    big->pattern_y = 3;
    big->sprite_ids = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    start({}, {short_ids, big});
    set_step(0.01);

    launch({100, 100, 7}, {100, 100, 7});
    EXPECT_FALSE(missile()) << "onto its own tile";

    {
        test_support::LogCapture log;
        launch({100, 100, 7}, {101, 100, 7}, 77);
        EXPECT_FALSE(missile());
        EXPECT_THAT(log.lines(), testing::Contains(testing::HasSubstr(
                                     "server sent missile 77, which this client's assets do not have")));
    }

    // Same x and y on another floor: faces east, flies for no time.
    launch({100, 100, 7}, {100, 100, 6});
    ASSERT_TRUE(missile());
    EXPECT_EQ(get<Missile>(*missile())->duration, 0ms);
    frame();
    EXPECT_FALSE(missile());

    // North-west with only two sprite ids: index 0·3 + 0 = 0 exists, but a
    // west flight needs index 3, which does not: sprite 0.
    launch({100, 100, 7}, {98, 100, 7}, 9);
    EXPECT_EQ(table().records()[get<engine::render::MeshTag>(*missile())->value].sprite, 0u);
    frame(30);

    // A 64-pixel cell is not shifted; between floors the sprite slides one
    // tile up and left besides its tile motion (here one tile right, so it
    // only rises) and keeps the start floor's depth.
    launch({100, 100, 7}, {101, 100, 6}, 10);
    const engine::Entity e = *missile();
    EXPECT_EQ(get<engine::Transform>(e)->translation, (engine::Vec3{3200, -3200, 0}));
    frame(10);  // 100 of 150 ms
    const float t = 0.1f / 0.15f;
    EXPECT_NEAR(get<engine::Transform>(e)->translation.x, 3200, 1e-3);
    EXPECT_NEAR(get<engine::Transform>(e)->translation.y, -3200 + 32 * t, 1e-3);
    EXPECT_EQ(get<map::draw_order::DrawOrder>(e)->tile.z, 7);
    frame(10);

    // A frame longer than the whole flight ends it without a step drawn.
    set_step(0.2);
    launch({100, 100, 7}, {101, 100, 7});
    const engine::Vec3 start_at = get<engine::Transform>(*missile())->translation;
    frame();
    EXPECT_FALSE(missile());
    EXPECT_EQ(start_at, (engine::Vec3{3216, -3216, 0}));
}

}  // namespace
}  // namespace world_shows
