// Which floors are shown around the player: the floor range and the roof
// test that hides what lies above a player under cover; and the system that
// shows and hides the sixteen floor entities.
#include "src/map/floors.hpp"
#include "tests/support/map_world.hpp"

#include "engine/transform/visibility.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using map::floors::shown_floors;
using map::position::Position;
using map::storage::Map;
using map::viewport::FloorRange;
using test_support::ItemFlag;

enum Kind : std::uint16_t { Grass = 1, Roof, Arch, Wall, Awning, Curtain, Barrel };

// Grass and roof tiles are ground; an arch is a bottom item that lets sight
// through, a wall one that blocks it; an awning is ground marked "dont hide";
// a curtain blocks sight without being a bottom item.
const core::items::ItemConfigs kCatalogue = test_support::item_catalogue({
    {Grass, {ItemFlag::IsGround}},
    {Roof, {ItemFlag::IsGround}},
    {Arch, {ItemFlag::Bottom}},
    {Wall, {ItemFlag::Bottom, ItemFlag::BlockSight, ItemFlag::NotWalkable}},
    {Awning, {ItemFlag::IsGround, ItemFlag::DontHide}},
    {Curtain, {ItemFlag::BlockSight}},
    {Barrel, {}},
});

struct RoofCase {
    std::string name;
    Position player;
    std::vector<std::pair<Position, std::vector<std::uint16_t>>> tiles;
    FloorRange want;
};

TEST(ShownFloors, RangeByFloorRaisedByWhatCoversThePlayer) {
    const Position p{100, 100, 7};
    const std::vector<RoofCase> cases{
        {"open sky", p, {{p, {Grass}}}, {0, 7}},
        {"a roof straight above", p, {{p, {Grass}}, {{100, 100, 6}, {Roof}}}, {7, 7}},
        {"a roof three floors up, nothing between", p, {{p, {Grass}}, {{100, 100, 4}, {Roof}}}, {5, 7}},
        {"a roof drawn over the player's tile", p, {{p, {Grass}}, {{101, 101, 6}, {Roof}}}, {7, 7}},
        {"a roof above an open neighbour", p, {{p, {Grass}}, {{100, 99, 7}, {Grass}}, {{100, 99, 6}, {Roof}}}, {7, 7}},
        {"a roof above a neighbour the map lacks", p, {{p, {Grass}}, {{100, 99, 6}, {Roof}}}, {0, 7}},
        {"a roof above a closed neighbour", p, {{p, {Grass}}, {{100, 99, 7}, {Wall}}, {{100, 99, 6}, {Roof}}},
         {0, 7}},
        {"diagonal neighbours are never start tiles", p,
         {{p, {Grass}}, {{99, 99, 7}, {Grass}}, {{99, 99, 6}, {Roof}}}, {0, 7}},
        {"dont-hide roofs never cover", p, {{p, {Grass}}, {{100, 100, 6}, {Awning}}}, {0, 7}},
        {"only the bottom item counts", p, {{p, {Grass}}, {{100, 100, 6}, {Barrel, Roof}}}, {0, 7}},
        {"held but empty above", p, {{p, {Grass}}, {{100, 100, 6}, {}}}, {0, 7}},
        // An arch straight above covers only when the view up is free, i.e.
        // when the player's own tile blocks sight.
        {"an arch above a closed own tile", p, {{p, {Grass, Curtain}}, {{100, 100, 6}, {Arch}}}, {7, 7}},
        {"an arch above an open own tile", p, {{p, {Grass}}, {{100, 100, 6}, {Arch}}}, {0, 7}},
        {"a wall above covers either way", p, {{p, {Grass}}, {{100, 100, 6}, {Wall}}}, {7, 7}},
        {"an arch above an open neighbour", p, {{p, {Grass}}, {{101, 100, 7}, {Grass}}, {{101, 100, 6}, {Arch}}},
         {0, 7}},
        {"an arch drawn over an open neighbour", p,
         {{p, {Grass}}, {{101, 100, 7}, {Grass}}, {{102, 101, 6}, {Arch}}}, {7, 7}},
        {"underground: two floors either way, no roof test", {100, 100, 8}, {{{100, 100, 7}, {Roof}}}, {8, 10}},
        {"deep underground", {100, 100, 13}, {}, {11, 15}},
        {"a roof underground", {100, 100, 13}, {{{100, 100, 12}, {Roof}}}, {13, 15}},
        {"the deepest floor", {100, 100, 15}, {}, {13, 15}},
        // At x = 0 the tiles to the west do not exist; they must not wrap to
        // x = 65535.
        {"the world's west edge", {0, 5, 7},
         {{{0, 5, 7}, {Grass}}, {{65535, 5, 7}, {Grass}}, {{65535, 5, 6}, {Roof}}}, {0, 7}},
        {"a roof at the west edge", {0, 5, 7}, {{{0, 5, 7}, {Grass}}, {{0, 5, 6}, {Roof}}}, {7, 7}},
    };
    for (const RoofCase& c : cases) {
        Map map;
        for (const auto& [at, ids] : c.tiles) map.tile_mut(at).items = test_support::tile_items(kCatalogue, ids);
        EXPECT_EQ(shown_floors(map, c.player), c.want) << c.name;
    }
}

// The floor entities in an app in game, with a player whose floor the tests
// move.
class FloorVisibility : public testing::Test {
protected:
    FloorVisibility() : map_app(core::items::ItemConfigs{}) {
        map_app.app.add_systems(engine::Last, [this](engine::Query<engine::Entity, engine::Changed<engine::Visibility>> q) {
            written = q.count();
        });
        map_app.app.update();
    }
    std::vector<bool> shown() {
        std::vector<bool> out;
        const auto& floors = map_app.res<map::floors::FloorEntities>();
        for (engine::Entity e : floors.floors) {
            const auto* v = map_app.world().get<engine::Visibility>(e);
            out.push_back(v && *v != engine::Visibility::Hidden);
        }
        return out;
    }
    static std::vector<bool> floors_from(int first, int last) {
        std::vector<bool> out(16);
        for (int z = first; z <= last; ++z) out[z] = true;
        return out;
    }
    void put_player_on(std::uint8_t z) {
        if (player.is_null()) player = map_app.world().spawn(player::components::Player{}, Position{100, 100, z});
        map_app.world().get_mut<Position>(player)->edit().z = z;
    }

    test_support::MapApp map_app;
    engine::Entity player;
    std::size_t written = 0;
};

TEST_F(FloorVisibility, TheRangeIsAppliedToAllSixteenFloorsOnlyWhenItChanges) {
    EXPECT_EQ(map_app.res<map::floors::FloorEntities>().floors.size(), 16u);
    EXPECT_EQ(written, 0u) << "no player, nothing applied";

    put_player_on(7);
    map_app.app.update();
    EXPECT_EQ(shown(), floors_from(0, 7));
    EXPECT_EQ(written, 16u);

    map_app.app.update();
    EXPECT_EQ(written, 0u) << "an unchanged range queues nothing";

    put_player_on(8);
    map_app.app.update();
    EXPECT_EQ(shown(), floors_from(8, 10));
    put_player_on(9);  // only the last floor moves
    map_app.app.update();
    EXPECT_EQ(shown(), floors_from(8, 11));
    EXPECT_EQ(written, 16u);
}

TEST_F(FloorVisibility, WithoutAPlayerTheFloorsStayAndTheNextPlayerReappliesTheRange) {
    put_player_on(7);
    map_app.app.update();
    map_app.world().despawn(player);
    player = engine::Entity::null();
    map_app.app.update();
    EXPECT_EQ(shown(), floors_from(0, 7));

    put_player_on(7);  // the same range as before
    map_app.app.update();
    EXPECT_EQ(written, 16u);
}

}  // namespace
