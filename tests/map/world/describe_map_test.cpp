// Filling the map from the server's map messages: where a description's
// tiles land, what an unknown item stops, the elevation events and the
// minimap cells written for each stored tile.
#include "src/shared/agent/update_elevation.hpp"
#include "src/map/events.hpp"
#include "tests/support/map_world.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using map::position::Position;
using map::storage::Map;
using network::messages::TileItems;
using test_support::ItemFlag;
using test_support::wire_tile;

// 1 grass (ground, speed 150, colour 5), 2 a crate (elevation 10), 3 mud
// (ground, speed 300), 4 water (ground, avoid, speed 500, colour 40), 5 a
// flower (colour 20), 6 a wall (blocks walking, colour 129).
core::items::ItemConfigs catalogue() {
    // After the flags each row gives elevation, ground speed and minimap colour, and nullopt
    // leaves a value out. Id 999 is absent on purpose: the tests send it as the unknown item.
    return test_support::item_catalogue({
        {1, {ItemFlag::IsGround}, std::nullopt, 150, 5},
        {2, {}, 10},
        {3, {ItemFlag::IsGround}, std::nullopt, 300},
        {4, {ItemFlag::IsGround, ItemFlag::Avoid}, std::nullopt, 500, 40},
        {5, {}, std::nullopt, std::nullopt, 20},
        {6, {ItemFlag::NotWalkable}, std::nullopt, std::nullopt, 129},
    });
}

// Runs the map module in a small app and records what its message handlers emit, so a test can
// send one message and then compare map, queue, minimap and events.
class MapMessages : public testing::Test {
protected:
    MapMessages() : map_app(catalogue()) {
        map_app.app.add_observer([this](engine::Trigger<network::events::ClientOutdated>) { ++outdated; });
        map_app.app.add_observer(
            [this](engine::Trigger<agent::movement::UpdateElevation> t) { elevation_events.push_back(t->position); });
        // Counts the frames in which ViewportCenter was written.
        map_app.app.add_systems(engine::Update, [this](engine::Res<map::viewport::ViewportCenter> c) {
            // A change is seen once per frame however many writes came before it, so tests must
            // run an update between the writes they want counted apart.
            if (c.is_changed()) ++center_writes;
        });
    }

    // A description whose wire tile i holds grass with data byte i.
    static network::events::DescribeMap description(Position center, std::uint8_t floor) {
        network::events::DescribeMap d;
        d.center = center;
        d.floor = floor;
        // A description has 252 wire tiles (14 rows of 18), so i ends at 251 and fits the data
        // byte without wrapping; each byte names exactly one wire tile.
        for (std::size_t i = 0; i < d.tiles->size(); ++i) (*d.tiles)[i] = wire_tile({{1, static_cast<std::uint8_t>(i)}});
        return d;
    }
    // The message is handled within the trigger call: tests read the map and the queue right after
    // it, without running a frame.
    void describe(const network::events::DescribeMap& d) { map_app.world().trigger(d); }
    void change(Position p, const TileItems& items) {
        network::events::TileChanged t;
        t.position = p;
        t.items = items;
        map_app.world().trigger(t);
    }

    // Returned by reference, so assigning Map{} to it empties the app's own map in place.
    Map& map() { return map_app.res<Map>(); }
    map::minimap::MinimapData& minimap() { return map_app.res<map::minimap::MinimapData>(); }
    std::deque<Position>& queued() { return map_app.res<items::instancing::ChangedTileQueue>().positions; }
    std::optional<Position> center() { return map_app.read<map::viewport::ViewportCenter>().center; }
    // The wire tile number a stored tile came from (its data byte).
    int wire_number(Position p) {
        const map::storage::Tile* t = map().tile(p);
        // -1 marks a tile that is not held or holds no items; no data byte can equal it.
        return t && !t->items.empty() ? t->items[0]->data : -1;
    }

    test_support::MapApp map_app;
    int outdated = 0;
    int center_writes = 0;
    std::vector<Position> elevation_events;
};

// One centre and floor with the landing expected for it; `stored` is both the number of tiles kept
// and the length of the queue.
struct PlacementCase {
    std::string name;
    Position center;
    std::uint8_t floor;
    std::size_t stored;
    Position first, last;  // where wire tiles 0 and the last stored one land
    int last_wire;
};

TEST_F(MapMessages, DescriptionTilesLandInTheFloorsWindowRowByRow) {
    // The window runs from 8 left and 6 up of the centre to 9 right and 7 down, shifted by centre
    // z minus floor. For centre (100, 100, 7) and floor 5 the shift is 2, so x starts at 100 - 8 +
    // 2 = 94 and y at 100 - 6 + 2 = 96.
    const std::vector<PlacementCase> cases{
        {"ground floor", {100, 100, 7}, 7, 252, {92, 94, 7}, {109, 107, 7}, 251},
        {"two floors up: two tiles right and down", {100, 100, 7}, 5, 252, {94, 96, 5}, {111, 109, 5}, 251},
        {"underground, one floor down", {100, 100, 9}, 10, 252, {91, 93, 10}, {108, 106, 10}, 251},
        // x0 = 0, x1 = 12, y0 = 0, y1 = 10: wire columns 0..12 of rows 0..10.
        {"clamped at the world's near edge", {3, 3, 7}, 7, 13 * 11, {0, 0, 7}, {12, 10, 7}, 10 * 18 + 12},
        // x 65527..65535 and y 65529..65535 exist; the rest would wrap.
        {"cut at the world's far edge", {65535, 65535, 7}, 7, 9 * 7, {65527, 65529, 7}, {65535, 65535, 7},
         6 * 18 + 8},
    };
    for (const PlacementCase& c : cases) {
        map() = Map{};
        // No frame runs between the cases, so the queue still holds the previous case's positions
        // and has to be emptied by hand.
        queued().clear();
        describe(description(c.center, c.floor));
        EXPECT_EQ(map().tiles.size(), c.stored) << c.name;
        // Asserted rather than expected, because front() and back() below need a queue that is not
        // empty.
        ASSERT_EQ(queued().size(), c.stored) << c.name;
        EXPECT_EQ(queued().front(), c.first) << c.name;
        EXPECT_EQ(queued().back(), c.last) << c.name;
        EXPECT_EQ(wire_number(c.first), 0) << c.name;
        EXPECT_EQ(wire_number(c.last), c.last_wire) << c.name;
        // Queued row by row (y rising), each row left to right.
        EXPECT_TRUE(std::is_sorted(queued().begin(), queued().end(),
                                   [](Position a, Position b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }))
            << c.name;
        // The stored centre is the one the message names, with the player's floor, even when the
        // tiles described are on another floor.
        EXPECT_EQ(center(), c.center) << c.name;
    }
    // Near the edge, wire column c still lands on x0 + c.
    map() = Map{};
    describe(description({3, 3, 7}, 7));
    // Here x0 and y0 are clamped to 0, so (5, 2) is row 2, column 5: wire tile 41.
    EXPECT_EQ(wire_number({5, 2, 7}), 2 * 18 + 5);
    EXPECT_EQ(outdated, 0);
}

TEST_F(MapMessages, AnUnknownItemStopsTheDescriptionThere) {
    // Gives the centre a known earlier value, so that the failing description can be shown to
    // leave it alone.
    describe(description({50, 50, 7}, 7));
    map() = Map{};
    queued().clear();
    // This frame uses up the change made by the first description; without it that write would be
    // counted after the baseline is taken.
    map_app.app.update();
    const int writes = center_writes;

    auto d = description({100, 100, 7}, 7);
    (*d.tiles)[40] = wire_tile({{1, 0}, {999, 0}});
    describe(d);
    EXPECT_EQ(outdated, 1);
    // Wire tiles 0 to 39 came before the failing one and stay stored; nothing after it is read.
    // Tile 40 is row 2, column 4, which would be (96, 96, 7).
    EXPECT_EQ(map().tiles.size(), 40u);
    EXPECT_EQ(queued().size(), 40u);
    EXPECT_EQ(map().tile({92 + 40 % 18, 94 + 40 / 18, 7}), nullptr) << "the failing tile is not stored";
    EXPECT_EQ(center(), (Position{50, 50, 7})) << "the centre stays";
    map_app.app.update();
    EXPECT_EQ(center_writes, writes);
}

TEST_F(MapMessages, TheCentreIsWrittenOnlyWhenItMoves) {
    describe(description({100, 100, 7}, 7));
    map_app.app.update();
    // Same centre, other floor: the tiles are stored but the centre must not be marked changed.
    describe(description({100, 100, 7}, 6));
    map_app.app.update();
    EXPECT_EQ(center_writes, 1);
    describe(description({101, 100, 7}, 7));
    map_app.app.update();
    EXPECT_EQ(center_writes, 2);
}

TEST_F(MapMessages, PositionsOnNoKeptFloorAreDropped) {
    describe(description({100, 100, 7}, 16));
    // Floor 15 is a kept one, but a centre on floor 20 is enough to drop the whole description.
    describe(description({100, 100, 20}, 15));
    change({100, 100, 16}, wire_tile({{1, 0}}));
    EXPECT_TRUE(map().tiles.empty());
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(minimap().chunks.empty());
    EXPECT_EQ(center(), std::nullopt);
    EXPECT_EQ(outdated, 0);
}

// A tile update after an optional earlier content: the elevation event and
// the minimap cell it leaves.
struct UpdateCase {
    std::string name;
    std::optional<TileItems> before;
    TileItems after;
    bool elevation_event;
    std::uint8_t speed, colour;
    bool chunk_dirtied;
};

TEST_F(MapMessages, TileUpdatesRaiseElevationEventsAndWriteMinimapCells) {
    // The elevation event depends on the number of raised items, counted up to three: going from
    // two crates to three raises it, from three to four does not. The chunk is dirtied only when
    // the cell's speed or colour differs from before, so a crate on grass leaves it clean.
    const std::vector<UpdateCase> cases{
        {"first grass", std::nullopt, wire_tile({{1, 0}}), false, 150, 5, true},
        {"a crate on grass", wire_tile({{1, 0}}), wire_tile({{1, 0}, {2, 0}}), true, 150, 5, false},
        {"a third crate counts", wire_tile({{1, 0}, {2, 0}, {2, 0}}), wire_tile({{1, 0}, {2, 0}, {2, 0}, {2, 0}}),
         true, 150, 5, false},
        {"a fourth does not", wire_tile({{1, 0}, {2, 0}, {2, 0}, {2, 0}}),
         wire_tile({{1, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}), false, 150, 5, false},
        {"only a data byte", wire_tile({{1, 3}}), wire_tile({{1, 7}}), false, 150, 5, false},
        {"crates taken away", wire_tile({{1, 0}, {2, 0}}), wire_tile({}), true, 0, 0, true},
        {"fast ground is capped", std::nullopt, wire_tile({{3, 0}}), false, 254, 0, true},
        {"water is avoided", std::nullopt, wire_tile({{4, 0}}), false, 0, 40, true},
        {"no ground, no speed", std::nullopt, wire_tile({{5, 0}}), false, 0, 20, true},
        {"colour of the top-most item that has one", std::nullopt, wire_tile({{1, 0}, {5, 0}, {2, 0}}), true, 150,
         20, true},
        {"a wall blocks", wire_tile({{1, 0}}), wire_tile({{1, 0}, {6, 0}}), false, 0, 129, true},
    };
    std::uint16_t x = 0;
    for (const UpdateCase& c : cases) {
        const Position p{x, 130, 7};
        x += 64;  // a chunk of its own
        if (c.before) change(p, *c.before);
        // Taken after the earlier content is applied, since that update dirties the chunk too;
        // clearing both flags leaves only what the update under test sets.
        auto& chunk = minimap().chunks[map::minimap::chunk_of(p)];
        chunk.save_dirty = chunk.ui_dirty = false;
        elevation_events.clear();
        queued().clear();

        change(p, c.after);
        EXPECT_EQ(!elevation_events.empty(), c.elevation_event) << c.name;
        if (!elevation_events.empty()) EXPECT_EQ(elevation_events, std::vector<Position>{p}) << c.name;
        const auto cell = minimap().tile_at(p);
        ASSERT_TRUE(cell) << c.name;
        // A ground speed of 300 is stored as 254, while 0 stands for no ground, avoided ground or
        // a blocking item.
        EXPECT_EQ(*cell, (map::minimap::MinimapCell{1, c.speed, c.colour})) << c.name;
        EXPECT_EQ(chunk.save_dirty, c.chunk_dirtied) << c.name;
        EXPECT_EQ(chunk.ui_dirty, c.chunk_dirtied) << c.name;
        // The tile is queued once for every accepted update, even when only a data byte changed
        // and the minimap cell stayed the same.
        EXPECT_EQ(queued(), std::deque<Position>{p}) << c.name;
        // Wire items are optional slots, so only the filled ones are counted. For the emptied tile
        // this gives 0, and the map still holds that tile.
        const auto present = std::count_if(c.after.items.begin(), c.after.items.end(),
                                           [](const auto& e) { return e.has_value(); });
        EXPECT_EQ(map().tile(p)->items.size(), static_cast<std::size_t>(present)) << c.name;
    }
}

TEST_F(MapMessages, TileUpdatesKeepTheCreaturesAndRejectUnknownItemsWhole) {
    const Position p{100, 100, 7};
    change(p, wire_tile({{1, 0}, {2, 0}}));
    // The ids are placed out of numeric order, so finding 4 first and 9 last shows that placing
    // order survives the update.
    for (std::uint16_t id : {4, 2, 9}) map().place_agent(network::messages::AgentId{id}, p);
    change(p, wire_tile({{4, 0}}));
    const auto ids = map().agents_at(p);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[0].value, 4);
    EXPECT_EQ(ids[2].value, 9);

    queued().clear();
    elevation_events.clear();
    const auto cell = minimap().tile_at(p);
    // The unknown item comes last, after two valid ones, so a handler that stored items as it read
    // them would leave a half-replaced tile. The single water item must remain.
    change(p, wire_tile({{1, 0}, {2, 0}, {999, 0}}));
    EXPECT_EQ(outdated, 1);
    EXPECT_EQ(map().tile(p)->items.size(), 1u);
    EXPECT_EQ(map().tile(p)->items[0]->config->id, 4);
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(elevation_events.empty());
    EXPECT_EQ(minimap().tile_at(p), cell);
}

}  // namespace
