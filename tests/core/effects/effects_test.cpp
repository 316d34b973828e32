// Magic effects: how long each lives by its animation, which tiles a message
// covers and which pattern cell each tile shows, where the sprite sits, and
// the slots of the shared instance table through spawn, expiry, reuse and
// the end of a session.
#include "tests/core/effects/world_shows_app.hpp"
#include "tests/support/log_capture.hpp"

#include "src/core/animation/sprite_animator.hpp"

#include <gmock/gmock.h>

namespace world_shows {
namespace {

using core::effects::Effect;
using core::effects::EffectMaterials;
using core::sprite::LoopType;
using core::sprite::Milliseconds;
using core::sprite::PhaseRange;
using core::sprite::PhasesAnimation;
using core::sprite::SpriteAnimation;
using core::sprite::UniformAnimation;
using testing::ElementsAre;

// Plain ints keep the test tables readable. The cast to a signed byte limits each offset to -128
// to 127, and larger values would silently change.
std::vector<msg::TileOffset> offsets(std::initializer_list<std::pair<int, int>> list) {
    std::vector<msg::TileOffset> out;
    for (auto [dx, dy] : list) out.push_back({std::int8_t(dx), std::int8_t(dy)});
    return out;
}

ev::ShowEffect show(std::uint16_t id, Position at, std::vector<msg::TileOffset> delta) {
    ev::ShowEffect e;
    e.effect_id = msg::EffectId{id};
    e.position = at;
    e.delta = std::move(delta);
    return e;
}

TEST(EffectLifetime, FollowsTheAnimationOfTheGroup) {
    // An empty lifetime means that no clock removes the effect and the end of its animation does.
    const std::optional<Milliseconds> until_finished;
    struct Case {
        const char* what;
        std::optional<SpriteAnimation> animation;
        std::optional<Milliseconds> life;
    };
    // An animation that yields no time falls back to 300 ms. That rule comes before the counted
    // one, so counted phases of zero length also get 300 ms instead of waiting for a finish.
    // Looping kinds live for one forward pass: the ping-pong case is 100 + 100 + 200 = 400, with
    // no way back added. An inverted range such as (50, 20) uses its shortest value, 50.
    const Case cases[] = {
        {"no animation", std::nullopt, Milliseconds{300}},
        {"uniform without phases", UniformAnimation{0, Milliseconds{100}, LoopType::infinite()}, Milliseconds{300}},
        {"uniform phases of no time", UniformAnimation{4, Milliseconds{0}, LoopType::counted(2)}, Milliseconds{300}},
        {"an empty phase list", PhasesAnimation{{}, LoopType::infinite()}, Milliseconds{300}},
        {"counted, every phase (0, 0)", PhasesAnimation{{{0, 0}, {0, 0}}, LoopType::counted(1)}, Milliseconds{300}},
        {"counted", UniformAnimation{6, Milliseconds{90}, LoopType::counted(3)}, until_finished},
        {"infinite, 4 × 100 ms", UniformAnimation{4, Milliseconds{100}, LoopType::infinite()}, Milliseconds{400}},
        {"ping-pong, fixed 100, 100, 200", PhasesAnimation{{{100, 100}, {100, 100}, {200, 200}}, LoopType::ping_pong()},
         Milliseconds{400}},
        {"a range whose longest is below its shortest", PhasesAnimation{{{50, 20}, {0, 0}}, LoopType::infinite()},
         Milliseconds{50}},
    };
    for (const Case& c : cases) EXPECT_EQ(core::effects::effect_lifetime(c.animation), c.life) << c.what;

    // A random phase is drawn within its range.
    core::animation::seed_thread_rng(7);
    // The fixed seed makes the 50 draws repeatable. The first phase gives exactly 100 and the
    // second 20 to 60, hence the bounds 120 and 160.
    for (int i = 0; i < 50; ++i) {
        const auto life = core::effects::effect_lifetime(PhasesAnimation{{{100, 100}, {20, 60}}, LoopType::infinite()});
        ASSERT_TRUE(life);
        EXPECT_GE(life->count(), 120u);
        EXPECT_LE(life->count(), 160u);
    }
}

TEST(EffectTiles, OneTilePerOffsetInOrderAndNoneBeyondTheMapEdge) {
    struct Case {
        Position center;
        std::vector<msg::TileOffset> delta;
        std::vector<Position> tiles;
    };
    // Repeated offsets stay repeated, so one tile can carry two effects. Tiles off the map are
    // dropped, not clamped or wrapped: 65535 + 1 must not come out as column 0. One bad axis is
    // enough, as with (-128, 127) from the far corner, where x is 65407 but y runs past 65535.
    const Case cases[] = {
        {{100, 100, 7}, {}, {}},
        {{100, 100, 7}, offsets({{0, 0}, {-1, 1}, {1, -1}}), {{100, 100, 7}, {99, 101, 7}, {101, 99, 7}}},
        {{100, 100, 7}, offsets({{2, 2}, {2, 2}}), {{102, 102, 7}, {102, 102, 7}}},
        {{0, 5, 3}, offsets({{-1, -1}, {0, -1}, {1, 0}}), {{0, 4, 3}, {1, 5, 3}}},
        {{65535, 65535, 7}, offsets({{1, 0}, {0, 0}, {-128, 127}}), {{65535, 65535, 7}}},
    };
    for (const Case& c : cases) EXPECT_EQ(core::effects::covered_tiles(c.center, c.delta), c.tiles);
}

TEST(EffectPlace, SmallSpritesCentreOnTheirTileLargeOnesOnItsCorner) {
    struct Case {
        Position tile;
        std::array<float, 2> size;
        engine::Vec3 at;
    };
    // Tiles are 32 units wide and y is negated, so tile 100 has its centre at 100 × 32 + 16 = 3216
    // and its corner at 3200. Each axis chooses by its own size, which is why 64 × 32 mixes the
    // two. Floor 6 sits one tile left and up from floor 7: 3216 - 32 = 3184.
    const Case cases[] = {
        {{100, 100, 7}, {32, 32}, {3216, -3216, 0}},
        {{100, 100, 7}, {64, 64}, {3200, -3200, 0}},
        {{100, 100, 6}, {32, 32}, {3184, -3184, 0}},
        {{100, 100, 7}, {64, 32}, {3200, -3216, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(core::effects::sprite_place(c.tile, c.size), c.at);
}

class EffectsTest : public WorldShowsApp {};

TEST_F(EffectsTest, AnAreaEffectSpawnsOneEffectPerTileWithItsPatternCellOnItsFloor) {
    // Three pattern columns whose boxes name only the first two.
    auto g = group_on("effects", 50, 0, 6);
    // Three columns by two rows use the group's six sprites, one per cell. The missing third box
    // makes the fallback visible for column 2, which gets the full 32 × 32.
    g->pattern_x = 3;
    g->pattern_y = 2;
    g->boxes = {{1, 2, 30, 28}, {3, 4, 26, 24}};
    g->shift = {2, -3};
    start({g});

    // No frame is stepped after this, so the checks see the state straight after spawning, before
    // any animation or upload.
    trigger(show(50, {10, 20, 7}, offsets({{0, 0}, {1, 0}, {2, 1}})));
    const auto effects = all<Effect>();
    ASSERT_EQ(effects.size(), 3u);
    struct Expect {
        Position tile;
        std::uint32_t column, row;
        core::sprite::Box box;
    };
    // x 10, 11, 12 → columns 1, 2, 0; y 20, 20, 21 → rows 0, 0, 1.
    const Expect expected[] = {{{10, 20, 7}, 1, 0, {3, 4, 26, 24}},
                               {{11, 20, 7}, 2, 0, {0, 0, 32, 32}},
                               {{12, 21, 7}, 0, 1, {1, 2, 30, 28}}};
    for (const Expect& x : expected) {
        // Matching by tile keeps the test independent of the order in which the entities are
        // listed.
        const auto it = std::find_if(effects.begin(), effects.end(), [&](engine::Entity e) {
            return get<map::draw_order::DrawOrder>(e)->tile == x.tile;
        });
        ASSERT_NE(it, effects.end());
        const engine::Entity e = *it;
        EXPECT_EQ(parent_of(e), floor(7));
        EXPECT_EQ(*get<map::draw_order::DrawOrder>(e), (map::draw_order::DrawOrder{1, 144.0f, x.tile}));
        // The position holds no trace of the group's shift (2, -3). The shift travels in the
        // instance record instead, so applying it here too would move the sprite twice.
        EXPECT_EQ(get<engine::Transform>(e)->translation, core::effects::sprite_place(x.tile, {32, 32}));
        const auto* animator = get<core::animation::SpriteAnimator>(e);
        EXPECT_EQ(animator->pattern_x, x.column);
        EXPECT_EQ(animator->pattern_y, x.row);
        EXPECT_EQ(get<core::sheet_eviction::SheetUser>(e)->group, "effects");
        // The mesh tag is the effect's index into the shared table, the one link between an entity
        // and its record.
        const auto& record = table().records().at(get<engine::render::MeshTag>(e)->value);
        EXPECT_EQ(record.sprite, animator->sprites[0]);
        EXPECT_EQ(record.box, x.box);
        EXPECT_EQ(record.shift, (std::array<float, 2>{2, -3}));
    }
    // The new records still wait for upload, which a frame performs.
    EXPECT_TRUE(table().dirty());
    // All three share the sheet's one material and mesh.
    EXPECT_EQ(read<EffectMaterials>().by_sheet.size(), 1u);
}

TEST_F(EffectsTest, UnknownIdsWarnEmptyAreasStillPrepareTheSheetAndBadFloorsDrawNothing) {
    auto pattern0 = group_on("effects", 51, 3);
    pattern0->pattern_x = 0;
    start({pattern0});
    // The capture has to exist before the trigger whose warning it should hold.
    test_support::LogCapture log;
    trigger(show(999, {10, 10, 7}, offsets({{0, 0}})));
    EXPECT_THAT(log.lines(), testing::Contains(testing::HasSubstr(
                                 "server sent effect 999, which this client's assets do not have")));
    EXPECT_TRUE(all<Effect>().empty());
    // An unknown id stops before any material is made, unlike the empty area below.
    EXPECT_TRUE(read<EffectMaterials>().by_sheet.empty());

    trigger(show(51, {10, 10, 7}, {}));
    EXPECT_TRUE(all<Effect>().empty());
    EXPECT_TRUE(read<EffectMaterials>().by_sheet.contains("effects"));

    // The sheet's material exists by now and the area isn't empty, so the floor number alone stops
    // this effect.
    trigger(show(51, {10, 10, 16}, offsets({{0, 0}})));
    EXPECT_TRUE(all<Effect>().empty());

    // Pattern count 0 counts as 1.
    trigger(show(51, {13, 10, 7}, offsets({{0, 0}})));
    ASSERT_EQ(all<Effect>().size(), 1u);
    // Column 13 modulo a count of 1 is 0. Taking the modulo with the raw count of 0 would be
    // undefined.
    EXPECT_EQ(get<core::animation::SpriteAnimator>(all<Effect>()[0])->pattern_x, 0u);
}

TEST_F(EffectsTest, EffectsEndWithTheirLifetimeOrTheirCountedAnimationAndGiveTheirSlotBack) {
    auto still = group_on("effects", 60, 2);
    auto looping = group_on("effects", 61, 0, 3);
    looping->animation = UniformAnimation{3, Milliseconds{100}, LoopType::infinite()};
    auto counted = group_on("effects", 62, 0, 4);
    counted->animation = UniformAnimation{4, Milliseconds{100}, LoopType::counted(1)};
    start({still, looping, counted});
    set_step(0.05);

    // The three effects stand in columns 10, 11 and 12, so the x coordinate tells them apart in
    // alive below.
    trigger(show(60, {10, 10, 7}, offsets({{0, 0}})));
    trigger(show(61, {11, 10, 7}, offsets({{0, 0}})));
    trigger(show(62, {12, 10, 7}, offsets({{0, 0}})));
    auto alive = [&](std::uint16_t x) {
        for (auto e : all<Effect>())
            if (get<map::draw_order::DrawOrder>(e)->tile.x == x) return true;
        return false;
    };
    // Frame k has advanced the clocks by 50·k ms.
    std::vector<int> gone_at(3, 0);
    for (int k = 1; k <= 12; ++k) {
        frame();
        // Just the first frame without the effect is kept, and 0 means it is still there. An
        // effect that never ended would therefore fail the comparisons below instead of passing
        // unnoticed.
        for (int i = 0; i < 3; ++i)
            if (!gone_at[i] && !alive(std::uint16_t(10 + i))) gone_at[i] = k;
    }
    // Six frames of 50 ms make 300 ms, the fallback for a group without animation.
    EXPECT_EQ(gone_at[0], 6) << "300 ms";
    EXPECT_EQ(gone_at[1], 6) << "one pass of 3 × 100 ms";
    // A counted animation of four 100 ms phases reports its end when its
    // last phase is left, however long.
    EXPECT_GE(gone_at[2], 8);
    // Each of the three effects must hand back its slot, or the shared table would grow with every
    // spell.
    EXPECT_EQ(table().free_slots().size(), 3u);

    // The last freed slot is handed out again, its record reset.
    const std::uint32_t reused = table().free_slots().back();
    // The expected slot is read beforehand because this spawn takes it off the free list.
    trigger(show(60, {10, 10, 7}, offsets({{0, 0}})));
    const engine::Entity again = all<Effect>().at(0);
    EXPECT_EQ(get<engine::render::MeshTag>(again)->value, reused);
    // Sprite 2 is the first sprite of group 60, so nothing is left of the slot's last user.
    EXPECT_EQ(table().records()[reused].sprite, 2u);
}

TEST_F(EffectsTest, AnimatedFramesReachTheRecordsAndTheBufferOnlyWhenSomethingChanged) {
    auto looping = group_on("effects", 61, 4, 3);
    looping->animation = UniformAnimation{3, Milliseconds{100}, LoopType::infinite()};
    start({looping});
    // The buffer is looked up through its handle on each call and its bytes are copied, so a later
    // upload can't change a result already taken.
    auto buffer_bytes = [&] {
        const auto& buffers = read<engine::asset::Assets<engine::asset::StorageBuffer>>();
        return buffers.get(read<EffectMaterials>().buffer)->bytes;
    };
    frame(3);
    EXPECT_EQ(buffer_bytes(), std::vector<std::byte>(1)) << "nothing shown yet: the single zero byte";

    trigger(show(61, {10, 10, 7}, offsets({{0, 0}})));
    frame();  // 100 ms: the second phase
    const engine::Entity e = all<Effect>().at(0);
    const std::uint32_t slot = get<engine::render::MeshTag>(e)->value;
    // Group 61 starts at sprite 4, and its second phase is therefore 4 + 1 = 5.
    EXPECT_EQ(table().records()[slot].sprite, 5u);
    // The same frame must advance the animation, write the record and then upload it. An upload
    // placed before the other two would leave the table dirty here and the buffer one frame
    // behind.
    EXPECT_FALSE(table().dirty()) << "uploaded";
    const auto bytes = buffer_bytes();
    // One record takes 32 bytes, with the sprite index in the first four. A change to that layout
    // has to be matched by whatever reads the buffer.
    ASSERT_EQ(bytes.size(), 32u);
    std::uint32_t sprite = 0;
    // Copying the bytes avoids reading a byte array through an integer pointer, with its alignment
    // and aliasing rules.
    std::memcpy(&sprite, bytes.data(), 4);
    EXPECT_EQ(sprite, 5u);
}

TEST_F(EffectsTest, TheEndOfASessionRemovesEffectsAndMissilesAndStartsAnEmptyTable) {
    start();
    trigger(show(2, {10, 10, 7}, offsets({{0, 0}, {1, 0}})));
    ev::LaunchMissile launch;
    launch.from = {10, 10, 7};
    launch.to = {15, 10, 7};
    launch.missile_id = msg::MissileId{1};
    trigger(launch);
    // Stepping a frame before leaving lets the session end with records in regular use, not just
    // spawned.
    frame();
    ASSERT_EQ(all<Effect>().size(), 2u);
    ASSERT_EQ(all<core::missiles::Missile>().size(), 1u);
    const auto sheets = read<EffectMaterials>().by_sheet.size();

    // Capturing starts here so that the log holds just what the end of the session writes.
    test_support::LogCapture log;
    leave_game();
    EXPECT_TRUE(all<Effect>().empty());
    EXPECT_TRUE(all<core::missiles::Missile>().empty());
    EXPECT_TRUE(table().records().empty());
    EXPECT_TRUE(table().free_slots().empty());
    // The fresh table has nothing to upload, so it must not ask for it.
    EXPECT_FALSE(table().dirty());
    // Materials outlive the session: they belong to sheets, not to the effects that were shown.
    EXPECT_EQ(read<EffectMaterials>().by_sheet.size(), sheets);
    // No slot of the old table was freed into the new one.
    EXPECT_THAT(log.lines(), testing::Not(testing::Contains(testing::HasSubstr("never allocated"))));
}

TEST_F(EffectsTest, AnEvictedSheetsMaterialIsDroppedAndMadeAnewOnNextUse) {
    start();
    trigger(show(1, {10, 10, 7}, offsets({{0, 0}})));
    // A copy of the handle, since the eviction below removes the map entry it came from.
    const auto first = read<EffectMaterials>().by_sheet.at("effects").material;
    trigger(core::sheet_eviction::SheetEvicted{"effects", "effects.png"});
    EXPECT_FALSE(read<EffectMaterials>().by_sheet.contains("effects"));
    // Evicting a sheet that has no effect material must be harmless, because the event can name
    // any sheet.
    trigger(core::sheet_eviction::SheetEvicted{"unknown", "x.png"});
    trigger(show(1, {10, 10, 7}, offsets({{0, 0}})));
    EXPECT_NE(read<EffectMaterials>().by_sheet.at("effects").material, first);
}

}  // namespace
}  // namespace world_shows
