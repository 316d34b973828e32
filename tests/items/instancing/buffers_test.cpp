// The item instance buffer: records written from animators, uploaded only
// when something changed, slots given back and reused, an evicted sheet's
// material forgotten, and the reset at the end of a session.
#include "tests/items/instancing/item_app.hpp"

#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/shared/core/session.hpp"

#include "engine/state/state.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using item_test::ItemFlag;
using item_test::Position;
using item_test::sprite_group;
using items::instancing::ItemInstances;
using items::instancing::LoadedMaterials;

// Item type ids used both in the item list and for the sprite groups given to `start`; Grass is 1,
// so Water is 2 and Table 3.
enum : std::uint16_t { Grass = 1, Water, Table };

class ItemBuffers : public item_test::ItemApp {
protected:
    // Grass and Water share the sheet "terrain" and so one entry in `by_sheet`, while Table sits
    // alone on "objects". The tests rely on that split.
    void SetUp() override {
        // Water animates over four frames of 100 ms.
        auto water = std::make_shared<core::sprite::SpriteGroup>(*sprite_group(Water, "terrain", 0));
        water->sprite_ids = {4, 5, 6, 7};
        water->animation = core::sprite::UniformAnimation{4, core::sprite::Milliseconds{100},
                                                          core::sprite::LoopType::infinite()};
        start({{Grass, {ItemFlag::IsGround}}, {Water, {ItemFlag::IsGround}}, {Table, {ItemFlag::LyingObject}}},
              {sprite_group(Grass, "terrain", 2), water, sprite_group(Table, "objects", 0, {{0, 0, 64, 64}})});
        // A fixed 40 ms step makes animation progress depend on the number of frames run, not on
        // the speed of the machine: a 100 ms water phase lasts two or three frames.
        map_app->app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.04}});
    }
    ItemInstances& table() { return res<ItemInstances>(); }
    // Returns a reference to the asset's live bytes; a test that compares before and after has to
    // take a copy.
    const std::vector<std::byte>& buffer_bytes() {
        return res<engine::asset::Assets<engine::asset::StorageBuffer>>().get(res<LoadedMaterials>().buffer)->bytes;
    }
    // The asset's change counter, compared before and after frames to tell whether a material was
    // touched.
    std::uint64_t version(const engine::asset::Handle<engine::render::Material2d>& m) {
        return res<engine::asset::Assets<engine::render::Material2d>>().version(m.id());
    }
};

TEST_F(ItemBuffers, NothingIsUploadedBeforeTheFirstSprite) {
    frame();
    EXPECT_FALSE(table().dirty());
    EXPECT_EQ(buffer_bytes().size(), 1u) << "the buffer keeps its single zero byte";
}

TEST_F(ItemBuffers, RecordsAreUploadedWholeOnlyInFramesThatChangedThem) {
    put({10, 10, 7}, {Grass});
    put({11, 10, 7}, {Grass});
    frame();
    EXPECT_FALSE(table().dirty());
    // Two records of 32 bytes each.
    ASSERT_EQ(buffer_bytes().size(), 64u);
    std::uint32_t sprite = 0;
    // Byte 32 is where the second record begins, and its sprite number is read from the first four
    // bytes there.
    std::memcpy(&sprite, buffer_bytes().data() + 32, 4);
    EXPECT_EQ(sprite, 2u);
    const auto material = res<LoadedMaterials>().by_sheet.at("terrain").material;
    const std::uint64_t before = version(material);

    frame();
    frame();
    EXPECT_EQ(version(material), before) << "still sprites: no upload, no rebinding";

    put({12, 10, 7}, {Water});
    frame();
    EXPECT_GT(version(material), before) << "an upload marks the sheet's material modified";
    // The two grass tiles hold slots 0 and 1, so the water gets the next one.
    const std::uint32_t water_slot = 2;
    std::uint32_t seen = table().records()[water_slot].sprite;
    int changes = 0;
    for (int i = 0; i < 10; ++i) {
        frame();
        if (table().records()[water_slot].sprite != seen) ++changes;
        seen = table().records()[water_slot].sprite;
        // Clean after each frame, including those that changed the sprite: the upload happens in
        // the same frame as the change.
        EXPECT_FALSE(table().dirty());
    }
    // Ten frames of 40 ms cover 400 ms, four phases of 100 ms; asking for three leaves one change
    // of slack.
    EXPECT_GE(changes, 3) << "the water's frames reach its record";
    // The uploaded copy, at byte 64, must agree with the last record seen in the table.
    std::memcpy(&sprite, buffer_bytes().data() + 32 * water_slot, 4);
    EXPECT_EQ(sprite, seen);
}

TEST_F(ItemBuffers, FreedSlotsKeepTheirRecordsAndTheLastFreedIsReusedFirst) {
    for (std::uint16_t x = 0; x < 10; ++x) put({x, 10, 7}, {Grass});
    frame();
    // `auto` drops the reference, so this is a snapshot that later uploads cannot alter.
    const auto uploaded = buffer_bytes();
    for (std::uint16_t x = 0; x < 10; ++x) put({x, 10, 7}, {});
    frame();
    EXPECT_EQ(table().free_slots().size(), 10u);
    EXPECT_EQ(buffer_bytes(), uploaded) << "nothing is uploaded for freed slots";
    EXPECT_EQ(table().records()[9].sprite, 2u);

    // Tiles freed in the order x = 0..9: the next sprite takes x = 9's slot.
    put({50, 10, 7}, {Grass});
    frame();
    // The mesh tag carries the slot number, which ties the drawn sprite to its record.
    EXPECT_EQ(get<engine::render::MeshTag>(children(*root_of({50, 10, 7}))[0])->value, 9u);
    EXPECT_EQ(table().free_slots().size(), 9u);
    EXPECT_EQ(table().records().size(), 10u) << "the table does not grow while slots are free";
}

TEST_F(ItemBuffers, AMissingBufferIsUploadedToOnceItIsThere) {
    const auto buffer = res<LoadedMaterials>().buffer;
    // An empty handle stands for a buffer that is not there; the real one is kept aside to be put
    // back.
    res<LoadedMaterials>().buffer = {};
    put({10, 10, 7}, {Grass});
    frame();
    // The table stays dirty when the upload cannot happen, which is what lets a later frame retry
    // without any new change.
    EXPECT_TRUE(table().dirty());
    res<LoadedMaterials>().buffer = buffer;
    frame();
    EXPECT_FALSE(table().dirty());
    EXPECT_EQ(buffer_bytes().size(), 32u);
}

TEST_F(ItemBuffers, AnEvictedSheetGetsANewMaterialOnItsNextUse) {
    put({10, 10, 7}, {Table});
    frame();
    // The handle is copied because the eviction erases the map entry it comes from.
    const auto old = res<LoadedMaterials>().by_sheet.at("objects").material;
    world().trigger(core::sheet_eviction::SheetEvicted{"objects", "objects.png"});
    // Checked without running a frame: the trigger takes effect at once.
    EXPECT_FALSE(res<LoadedMaterials>().by_sheet.contains("objects"));
    put({11, 10, 7}, {Table});
    frame();
    EXPECT_NE(res<LoadedMaterials>().by_sheet.at("objects").material.id(), old.id());
}

TEST_F(ItemBuffers, TheEndOfASessionClearsTheMapsSpritesRootsAndTables) {
    // Two floors and both sheets are in use, so the reset has more than one root and material to
    // deal with.
    put({10, 10, 7}, {Grass, Table});
    put({10, 10, 6}, {Grass});
    frame();
    const auto sheets = res<LoadedMaterials>().by_sheet.size();
    // Queued after the last frame, so the position is still waiting when the session ends and the
    // reset itself must deal with it.
    res<items::instancing::ChangedTileQueue>().push({1, 1, 7});
    // The state change is only pending here and is carried out during the next frame.
    world().resource_mut<engine::PendingState<core::GameState>>()->edit().value = core::GameState::LoginScreen;
    frame();

    EXPECT_EQ(sprites_total(), 0u);
    for (std::uint8_t z = 0; z < 16; ++z) EXPECT_TRUE(children(floor(z)).empty()) << "no empty tile roots left";
    EXPECT_TRUE(table().records().empty());
    EXPECT_TRUE(table().free_slots().empty());
    EXPECT_FALSE(table().dirty());
    EXPECT_TRUE(res<items::instancing::ItemState>().roots.empty());
    EXPECT_TRUE(res<items::instancing::ChangedTileQueue>().positions.empty());
    EXPECT_EQ(res<LoadedMaterials>().by_sheet.size(), sheets) << "materials outlive the session";
}

}  // namespace
