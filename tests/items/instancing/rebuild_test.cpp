// The per-tile rebuild of map item sprites: roots under the floors, raised
// items, draw orders by class, cut large objects, tiles queued twice or
// emptied, and items the sprite catalogue lacks.
#include "tests/items/instancing/item_app.hpp"

#include <gtest/gtest.h>

namespace {

using item_test::ItemFlag;
using item_test::Position;
using item_test::sprite_group;
using items::instancing::SpawnedItem;
using map::draw_order::DrawOrder;

// The numbers serve both as item ids in the catalogue and as sprite group ids, which start() uses
// as keys, so an item and its group must share one name here.
enum : std::uint16_t { Grass = 1, Border, Wall, Crate, Coin, Torch, Table, Rug, Banner, Runner, Ghost };

class ItemRebuild : public item_test::ItemApp {
protected:
    // The number after the flags is the item's elevation, 10 for a crate and 16 for a table. The
    // sheet named in a group sets the sprite size, which decides whether a lying object is cut.
    void SetUp() override {
        start({{Grass, {ItemFlag::IsGround}},
               {Border, {ItemFlag::IsBorder}},
               {Wall, {ItemFlag::Bottom}},
               {Crate, {}, 10},
               {Coin, {}},
               {Torch, {ItemFlag::Top}},
               {Table, {ItemFlag::LyingObject}, 16},
               {Rug, {ItemFlag::LyingObject}},
               {Banner, {ItemFlag::LyingObject, ItemFlag::Top}},
               {Runner, {ItemFlag::LyingObject}},
               {Ghost, {}}},
              {sprite_group(Grass, "terrain", 0), sprite_group(Border, "terrain", 8), sprite_group(Wall, "terrain", 10),
               sprite_group(Crate, "items", 12), sprite_group(Coin, "items", 0), sprite_group(Torch, "items", 20),
               sprite_group(Table, "objects", 0, {{0, 0, 64, 64}}), sprite_group(Rug, "items", 3),
               sprite_group(Banner, "objects", 0, {{0, 0, 64, 64}}), sprite_group(Runner, "wide", 0, {{0, 0, 64, 32}})});
        // No sprite group for Ghost.
    }

    // What the tests compare for one sprite, gathered from its entity and from its instance
    // record.
    struct Drawn {
        engine::Vec3 translation;  // z is the depth the draw order gives
        DrawOrder order;
        core::sprite::Box box;
    };
    // The sprites under a root (directly or in a cell group), in spawn order.
    std::vector<Drawn> drawn(engine::Entity root) {
        std::vector<Drawn> out;
        for (engine::Entity child : children(root)) {
            // A child without SpawnedItem is the cell group of a cut object, so its children are
            // listed in its place. A cut table therefore adds four entries here but counts as one
            // child of the root.
            if (!get<SpawnedItem>(child)) {
                for (engine::Entity piece : children(child)) out.push_back(describe(piece));
                continue;
            }
            out.push_back(describe(child));
        }
        return out;
    }
    // The sprite must have a mesh tag, a transform and a draw order, since the pointers are used
    // unchecked. The box is not on the entity: the tag's value is the slot of the record that
    // holds it.
    Drawn describe(engine::Entity sprite) {
        const std::uint32_t slot = get<engine::render::MeshTag>(sprite)->value;
        return {get<engine::Transform>(sprite)->translation, *get<DrawOrder>(sprite),
                res<items::instancing::ItemInstances>().records().at(slot).box};
    }
};

TEST_F(ItemRebuild, RootsSitAtTheTileCornerUnderTheirFloorAndItemsAreRaisedByThoseBelow) {
    const Position p{100, 100, 7}, up{100, 100, 6};
    put(p, {Crate, Crate, Crate, Coin, Coin});
    put(up, {Grass});
    frame();

    const auto root = root_of(p);
    ASSERT_TRUE(root);
    // A tile is 32 units wide and y points up, so tile (100, 100) has its corner at (3200, -3200).
    EXPECT_EQ(get<engine::Transform>(*root)->translation, (engine::Vec3{3200, -3200, 0}));
    EXPECT_EQ(get<engine::Parent>(*root)->entity, floor(7));
    // Floor 6 is one above floor 7, which moves its roots one tile to the left and one up.
    EXPECT_EQ(get<engine::Transform>(*root_of(up))->translation, (engine::Vec3{3200 - 32, 32 - 3200, 0}));
    EXPECT_EQ(get<engine::Parent>(*root_of(up))->entity, floor(6));

    // Three crates of 10 raise what lies on them by 0, 10, 20, then at most 24.
    const auto sprites = drawn(*root);
    ASSERT_EQ(sprites.size(), 5u);
    // An item's elevation raises those after it, not itself, so the first crate stays at 0. The
    // three crates add up to 30, which is held at 24.
    const float raised[] = {0, 10, 20, 24, 24};
    for (std::size_t i = 0; i < 5; ++i) {
        // The centre of a 32 × 32 sprite is at (16, -16) from the corner, and raising moves it
        // left and up by the same amount.
        EXPECT_EQ(sprites[i].translation.truncate(), (engine::Vec2{16 - raised[i], -16 + raised[i]})) << i;
        EXPECT_EQ(sprites[i].order, (DrawOrder{1, 64.0f + i, p})) << i;
        EXPECT_EQ(sprites[i].box, (core::sprite::Box{0, 0, 32, 32}));
    }
    // Five items on the lower tile and the grass on the upper one.
    EXPECT_EQ(sprites_total(), 6u);
}

TEST_F(ItemRebuild, BandsAndSubOrdersFollowTheClassesAndTheStackIndexUpTo15) {
    const Position p{10, 10, 7};
    std::vector<std::uint16_t> ids{Grass, Border, Wall, Coin, Torch};
    while (ids.size() < 20) ids.push_back(Coin);
    put(p, ids);
    frame();
    const auto sprites = drawn(*root_of(p));
    ASSERT_EQ(sprites.size(), 20u);
    // Each sub-order is the class base plus the index in the whole stack, not within the class: 16
    // + 1, 48 + 2, 64 + 3 and 160 + 4.
    const std::vector<std::pair<std::uint32_t, float>> want{{0, 0}, {0, 17}, {1, 50}, {1, 67}, {1, 164}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(sprites[i].order.layer, want[i].first) << i;
        EXPECT_EQ(sprites[i].order.sub, want[i].second) << i;
    }
    EXPECT_EQ(sprites[19].order.sub, 79.0f) << "the 20th item counts as the 16th";
}

TEST_F(ItemRebuild, LargeLyingObjectsAreCutIntoPiecesOnTheTilesTheyCover) {
    const Position p{10, 10, 7}, edge{0, 5, 7};
    put(p, {Grass, Table});
    put(edge, {Runner});
    frame();

    // The table (64 × 64, box all of it) hangs as four pieces in a cell group
    // at the item's place: a large sprite keeps its bottom-right square on
    // the tile, so it is not moved by 16; it lies on grass (no elevation).
    const std::vector<engine::Entity> parts = children(*root_of(p));
    // The grass and the table's cell group.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(get<engine::Transform>(parts[1])->translation, (engine::Vec3{0, 0, 0}));
    EXPECT_FALSE(get<SpawnedItem>(parts[1])) << "a cell group, not a sprite";
    const auto sprites = drawn(*root_of(p));
    // The grass comes first, then the four pieces, hence the 1 + i below.
    ASSERT_EQ(sprites.size(), 5u);
    // The table has stack index 1, so the piece on its own tile gets 64 + 1 = 65 and the other
    // three get 80.
    const std::vector<std::pair<Position, float>> pieces{
        {{9, 9, 7}, 80}, {{10, 9, 7}, 80}, {{9, 10, 7}, 80}, {{10, 10, 7}, 65}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sprites[1 + i].order, (DrawOrder{1, pieces[i].second, pieces[i].first})) << i;
        // The pieces share one position and differ in their boxes, so together they show the uncut
        // picture.
        EXPECT_EQ(sprites[1 + i].translation.truncate(), (engine::Vec2{0, 0})) << "every piece at the uncut place";
    }
    EXPECT_EQ(sprites[4].box, (core::sprite::Box{32, 32, 32, 32}));

    // 64 × 32 at the west edge: its left piece's tile stops at x 0.
    const auto runner = drawn(*root_of(edge));
    ASSERT_EQ(runner.size(), 2u);
    EXPECT_EQ(runner[0].order.tile, edge);
    // Both pieces are on the same tile here, so the sub-orders, 80 and 64, are what tells them
    // apart.
    EXPECT_EQ(runner[0].order.sub, 80.0f);
    EXPECT_EQ(runner[1].order.sub, 64.0f);
    // Centred at (0, -16), a 64 × 32 sprite spans y 0 to -32 and x -32 to 32, so its right half
    // covers the tile.
    EXPECT_EQ(get<engine::Transform>(children(*root_of(edge))[0])->translation, (engine::Vec3{0, -16, 0}))
        << "the cell group of a sprite 32 high is moved down by 16";
}

// The rug is lying but just 32 × 32; the banner is 64 × 64, but Top comes before LyingObject in
// the class order.
TEST_F(ItemRebuild, SmallAndTopLyingObjectsAreDrawnWhole) {
    const Position p{10, 10, 7};
    put(p, {Rug, Banner});
    frame();
    const std::vector<engine::Entity> parts = children(*root_of(p));
    ASSERT_EQ(parts.size(), 2u);
    // Both hang directly under the root, with no cell group between.
    EXPECT_TRUE(get<SpawnedItem>(parts[0]) && get<SpawnedItem>(parts[1]));
    const auto sprites = drawn(*root_of(p));
    EXPECT_EQ(sprites[0].order, (DrawOrder{1, 64, p}));
    // The Top base of 160 plus stack index 1.
    EXPECT_EQ(sprites[1].order, (DrawOrder{1, 161, p}));
    EXPECT_EQ(sprites[1].box, (core::sprite::Box{0, 0, 64, 64}));
}

TEST_F(ItemRebuild, TheLastRebuildOfATileWinsAndAnEmptiedTileLosesItsRoot) {
    const Position p{10, 10, 7};
    put(p, {Grass, Coin});
    // put() has already queued the tile once.
    res<items::instancing::ChangedTileQueue>().push(p);  // queued twice
    frame();
    const engine::Entity root = *root_of(p);
    // The root of the first build must be gone, or the floor would have two children.
    EXPECT_EQ(children(floor(7)), std::vector<engine::Entity>{root});
    EXPECT_EQ(sprites_total(), 2u);
    // Two slots are in use and two are free, so the second build took new slots before those of
    // the first were given back.
    EXPECT_EQ(res<items::instancing::ItemInstances>().free_slots().size(), 2u) << "the first build's slots came back";

    // The tile stays in the map with an empty item list; the case further down takes the tile
    // itself out.
    put(p, {});
    frame();
    EXPECT_FALSE(root_of(p));
    EXPECT_FALSE(world().contains(root));
    EXPECT_TRUE(children(floor(7)).empty());
    EXPECT_EQ(sprites_total(), 0u);
    // The queue may name a position that is no longer in the map, and the rebuild must cope with
    // it.
    res<map::storage::Map>().tiles.erase(p);
    res<items::instancing::ChangedTileQueue>().push(p);
    frame();
    EXPECT_FALSE(root_of(p)) << "a tile the map lacks has no root either";
}

// A missing group stops the whole tile: the grass below the ghost is not drawn either.
TEST_F(ItemRebuild, AnItemWithoutASpriteGroupMeansAnOutdatedClient) {
    put({10, 10, 7}, {Grass, Ghost});
    put({11, 10, 7}, {Ghost});
    put({12, 10, 7}, {Grass});
    frame();
    // Two tiles lack a group in this frame, yet the event is sent once.
    EXPECT_EQ(outdated, 1);
    EXPECT_FALSE(root_of({10, 10, 7}));
    EXPECT_FALSE(root_of({11, 10, 7}));
    EXPECT_TRUE(root_of({12, 10, 7})) << "the other tiles are drawn";
}

TEST_F(ItemRebuild, EachSheetGetsOneMaterialAndMeshOfItsSpriteSize) {
    put({10, 10, 7}, {Crate, Coin, Table});
    put({11, 10, 7}, {Coin});
    frame();
    const auto& loaded = res<items::instancing::LoadedMaterials>();
    // Crate and coin share the "items" sheet and the table uses "objects". The sheets of groups
    // that are not on these tiles get no entry.
    ASSERT_EQ(loaded.by_sheet.size(), 2u);
    const auto& items_sheet = loaded.by_sheet.at("items");
    const auto& objects_sheet = loaded.by_sheet.at("objects");
    const auto& meshes = res<engine::asset::Assets<engine::render::Mesh>>();
    // The meshes differ because the sprites do: 32 × 32 on one sheet, 64 × 64 on the other.
    EXPECT_NE(items_sheet.mesh.id(), objects_sheet.mesh.id());
    EXPECT_TRUE(meshes.get(objects_sheet.mesh));
    const auto* material = res<engine::asset::Assets<engine::render::Material2d>>().get(items_sheet.material);
    ASSERT_TRUE(material);
    ASSERT_EQ(material->storage.size(), 1u);
    EXPECT_EQ(material->storage[0].buffer.id(), loaded.buffer.id()) << "every item material binds the one buffer";
}

}  // namespace
