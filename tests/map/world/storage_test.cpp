// The map store: creature stacks on tiles (place and remove, what they mark)
// and the tile queries over item stacks.
#include "src/map/storage.hpp"
#include "tests/support/map_world.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using map::position::Position;
using map::storage::Map;
using network::messages::AgentId;
using test_support::ItemFlag;

// Turns a tile's creature list into plain numbers in list order, so one comparison checks both who
// is there and where each one stands.
std::vector<std::uint16_t> ids_at(const Map& map, Position p) {
    std::vector<std::uint16_t> out;
    for (AgentId id : map.agents_at(p)) out.push_back(id.value);
    return out;
}

// Taking the marks also clears them, so a second call reports only changes made since the first;
// tests call this bare to discard what their setup marked. Sorting by x is enough for a fixed
// order because the two tiles used here differ in x.
std::vector<Position> taken(Map& map) {
    auto positions = map.take_changed_stacks();
    std::sort(positions.begin(), positions.end(), [](Position a, Position b) { return a.x < b.x; });
    return positions;
}

constexpr Position kTile{100, 100, 7};
constexpr Position kOther{101, 100, 7};

// One operation on one tile and its outcome, applied in sequence: the
// tile's list after it and whether the tile was marked.
struct Step {
    std::uint16_t id;
    // Without a value a newcomer goes on top, as 9 does in the second step; a creature already on
    // top stays there unmarked.
    std::optional<std::uint8_t> index;
    std::vector<std::uint16_t> list_after;
    bool marked;
};

TEST(MapPlaceAgent, StacksFollowTheIndexRuleAndMarkOnlyRealChanges) {
    // One map serves the whole table, so each row starts from the list the row before it left.
    // Adding, dropping or reordering a row changes what the later ones must expect.
    Map map;
    // The index counts places in the list without the creature being placed. From {7, 4, 9},
    // placing 9 at 0 first leaves {7, 4} and then gives {9, 7, 4}. From {4, 9, 7}, placing 4 at
    // 200 leaves {9, 7}, and min(200, 2) = 2 gives {9, 7, 4}.
    const std::vector<Step> steps{
        {7, std::nullopt, {7}, true},
        {9, std::nullopt, {7, 9}, true},
        {4, 1, {7, 4, 9}, true},
        {9, 0, {9, 7, 4}, true},
        {9, 5, {7, 4, 9}, true},      // at 0, min(5, 2) = 2: moves
        {9, 5, {7, 4, 9}, false},     // already at min(5, 2)
        {9, std::nullopt, {7, 4, 9}, false},
        {7, 2, {4, 9, 7}, true},      // min(2, 2) = 2 from place 0
        {4, 200, {9, 7, 4}, true},    // beyond the end: the top
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        map.place_agent(AgentId{s.id}, kTile, s.index);
        EXPECT_EQ(ids_at(map, kTile), s.list_after) << "step " << i;
        // Draining here in each round keeps one step's mark from being counted for the next.
        EXPECT_EQ(!taken(map).empty(), s.marked) << "step " << i;
    }
    // Nine placements of three ids: placing a known creature again must not add a second position
    // entry.
    EXPECT_EQ(map.agent_positions.size(), 3u);
}

TEST(MapPlaceAgent, MovingMarksBothTilesAndKeepsTheOthersInOrder) {
    Map map;
    for (std::uint16_t id : {1, 2, 3}) map.place_agent(AgentId{id}, kTile);
    map.place_agent(AgentId{5}, kOther);
    taken(map);

    map.place_agent(AgentId{2}, kOther, 0);
    EXPECT_EQ(ids_at(map, kTile), (std::vector<std::uint16_t>{1, 3}));
    EXPECT_EQ(ids_at(map, kOther), (std::vector<std::uint16_t>{2, 5}));
    // Comparing whole vectors also rules out a tile being reported twice for one move.
    EXPECT_EQ(taken(map), (std::vector<Position>{kTile, kOther}));
    EXPECT_EQ(map.agent_positions.at(AgentId{2}), kOther);

    // Down to one creature and back up: the inline slot and the spilled list
    // hand over without losing an id.
    map.place_agent(AgentId{3}, kOther);
    map.place_agent(AgentId{1}, kOther, 1);
    EXPECT_TRUE(ids_at(map, kTile).empty());
    EXPECT_EQ(ids_at(map, kOther), (std::vector<std::uint16_t>{2, 1, 5, 3}));
    EXPECT_TRUE(map.tiles.contains(kTile)) << "an emptied tile stays";
}

TEST(MapPlaceAgent, FirstPlacementCreatesAnEmptyTileAndMarksOnlyIt) {
    Map map;
    // Index 3 on an empty list is cut to min(3, 0) = 0, so a hint meant for a fuller tile still
    // places the creature.
    map.place_agent(AgentId{8}, kTile, 3);
    ASSERT_NE(map.tile(kTile), nullptr);
    EXPECT_TRUE(map.tile(kTile)->items.empty());
    EXPECT_EQ(ids_at(map, kTile), (std::vector<std::uint16_t>{8}));
    EXPECT_EQ(taken(map), (std::vector<Position>{kTile}));
}

TEST(MapRemoveAgent, UnknownIdsAndVanishedTilesChangeOnlyWhatExists) {
    Map map;
    const engine::Entity entity{4, 1};
    // Gives the creature an entity but no tile, so the removal below finds no position entry and
    // has nothing to mark.
    map.set_agent_entity(AgentId{1}, entity);
    map.remove_agent(AgentId{1});  // never placed
    EXPECT_TRUE(taken(map).empty());
    EXPECT_EQ(map.agent_entities.at(AgentId{1}), entity);

    map.place_agent(AgentId{1}, kTile);
    map.place_agent(AgentId{2}, kTile);
    taken(map);
    map.remove_agent(AgentId{1});
    EXPECT_EQ(ids_at(map, kTile), (std::vector<std::uint16_t>{2}));
    EXPECT_EQ(taken(map), (std::vector<Position>{kTile}));
    EXPECT_FALSE(map.agent_positions.contains(AgentId{1}));
    EXPECT_EQ(map.agent_entities.at(AgentId{1}), entity) << "the entity table is the creature code's";

    // Erasing the tile directly leaves the position entry of creature 2 pointing at a tile that no
    // longer exists. The removal must still drop that entry.
    map.tiles.erase(kTile);
    map.remove_agent(AgentId{2});
    EXPECT_FALSE(map.agent_positions.contains(AgentId{2}));
    EXPECT_TRUE(taken(map).empty()) << "no tile left to mark";
}

// Item kinds for the queries: 1 ground (speed 150), 2 ground without speed,
// 3 wall (not walkable), 4 object, 5 to 8 with elevations 8, 10, 200 and 90.
const core::items::ItemConfigs kCatalogue = test_support::item_catalogue({
    {1, {ItemFlag::IsGround}, std::nullopt, 150},
    {2, {ItemFlag::IsGround}},
    {3, {ItemFlag::NotWalkable, ItemFlag::Bottom}},
    {4, {}},
    {5, {}, 8},
    {6, {}, 10},
    {7, {}, 200},
    {8, {}, 90, 300},
});

struct TileCase {
    std::string name;
    // Catalogue ids from the bottom of the stack to the top; the order decides which elevations
    // and which speed count.
    std::vector<std::uint16_t> items;
    // Tells a missing tile from one that exists without items. A case without a tile must list no
    // items, since the top item check expects one whenever this list is filled.
    bool has_tile;
    std::uint8_t elevation;
    bool walkable;
    std::optional<std::uint16_t> speed;
};

TEST(MapQueries, ElevationWalkabilityAndGroundSpeedOverItemStacks) {
    // Elevation adds the first three items that have one: 5, 4, 6, 4, 5, 6 gives 8 + 10 + 8 = 26,
    // the objects without elevation using up no turn. 200 + 90 = 290 is held at 255. Speed is
    // reported only for a walkable tile, so {3, 1} has none although item 1 carries 150, and {7,
    // 8} has none for want of ground.
    const std::vector<TileCase> cases{
        {"no tile", {}, false, 0, false, std::nullopt},
        {"empty tile", {}, true, 0, false, std::nullopt},
        {"ground with speed", {1, 4}, true, 0, true, 150},
        {"ground without speed", {2}, true, 0, true, std::nullopt},
        {"no ground", {4, 5}, true, 8, false, std::nullopt},
        {"wall anywhere blocks", {1, 4, 3}, true, 0, false, std::nullopt},
        {"wall below the ground blocks too", {3, 1}, true, 0, false, std::nullopt},
        {"four of elevation 8 count three", {1, 5, 5, 5, 5}, true, 24, true, 150},
        {"items without elevation do not count", {5, 4, 6, 4, 5, 6}, true, 26, false, std::nullopt},
        {"the sum saturates at 255", {7, 8}, true, 255, false, std::nullopt},
        {"speed of the first item that has one", {2, 8, 1}, true, 90, true, 300},
    };
    for (const TileCase& c : cases) {
        Map map;
        if (c.has_tile) map.tile_mut(kTile).items = test_support::tile_items(kCatalogue, c.items);
        EXPECT_EQ(map.elevation(kTile), c.elevation) << c.name;
        EXPECT_EQ(map.is_walkable(kTile), c.walkable) << c.name;
        EXPECT_EQ(map.ground_speed(kTile), c.speed) << c.name;
        const auto top = map.top_item(kTile);
        EXPECT_EQ(top.has_value(), !c.items.empty()) << c.name;
        // The index is the place in the whole stack: {1, 4} has its top item at index 1 with id 4.
        if (top) {
            EXPECT_EQ(top->index, c.items.size() - 1) << c.name;
            EXPECT_EQ(top->item->config->id, c.items.back()) << c.name;
        }
    }
}

}  // namespace
