// Spawning a map item sprite: the slot's record and the queued entity that
// draws it.
#include "src/items/instancing.hpp"

#include "engine/ecs/command_queue.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "src/core/animation/sprite_animator.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using core::animation::SpriteAnimator;
using core::sprite::SpriteGroup;
using items::instancing::ItemInstances;
using items::instancing::Pattern;
using items::instancing::SpawnedItem;
using items::instancing::spawn_item_entity;
using items::material::ItemInstance;
using map::draw_order::DrawOrder;

// A still group of 3 × 2 × 2 pattern positions, one layer: the sprite of
// pattern (x, y, z) is base + (z·2 + y)·3 + x.
core::sprite::SharedSpriteGroup group_of(std::string sheet_group, std::uint32_t base, std::array<float, 2> shift) {
    // The group is shared because the animator of the spawned entity keeps it after the call.
    auto g = std::make_shared<SpriteGroup>();
    g->group = std::move(sheet_group);
    g->pattern_x = 3;
    g->pattern_y = 2;
    g->pattern_z = 2;
    g->layers = 1;
    // One id for each of the 3 · 2 · 2 positions, all different, so a wrong index shows up as a
    // wrong sprite number.
    for (std::uint32_t i = 0; i < 12; ++i) g->sprite_ids.push_back(base + i);
    g->shift = shift;
    return g;
}

// Runs spawn_item_entity without an app: the tests own the world, the command queue and the
// instance table, and run the queue by hand.
class SpawnItemEntity : public testing::Test {
protected:
    // The commands go into `queue`, so the returned entity has no components until the test calls
    // world.apply(queue).
    engine::Entity spawn(const core::sprite::SharedSpriteGroup& group, Pattern pattern, core::sprite::Box box,
                         engine::Vec3 translation, DrawOrder order) {
        engine::Commands commands(world, queue);
        return spawn_item_entity(commands, instances, mesh, material, group, pattern, box, translation, order);
    }

    engine::World world;
    engine::CommandQueue queue;
    ItemInstances instances;
    engine::asset::Assets<engine::render::Mesh> meshes;
    engine::asset::Assets<engine::render::Material2d> materials;
    // Members are initialised in the order they are declared, so `meshes` and `materials` must
    // stay above the handles that are added to them.
    engine::asset::Handle<engine::render::Mesh> mesh = meshes.add(engine::render::Mesh::rectangle(32, 32));
    engine::asset::Handle<engine::render::Material2d> material = materials.add(engine::render::Material2d{});
};

TEST_F(SpawnItemEntity, QueuedEntityCarriesEverythingAndTheRecordHoldsItsSprite) {
    // Another item first, so that the slot under test is not 0 (a tag left at
    // its default would pass unnoticed).
    spawn(group_of("other", 900, {}), {}, {}, {}, {});
    // The sheet, ids and shift differ from those of the first spawn, so values taken from the
    // wrong group or slot would be noticed.
    const auto group = group_of("items", 500, {6.0f, 3.0f});
    const DrawOrder order{1, 66.0f, {100, 200, 7}};
    // The box and the translation have a different number in each place, so swapped fields cannot
    // pass.
    const engine::Entity e = spawn(group, {2, 1, 1}, {4.0f, 8.0f, 16.0f, 24.0f}, {-64.0f, 96.0f, 0.5f}, order);
    EXPECT_FALSE(world.has<SpawnedItem>(e)) << "the entity is built only when the queue runs";
    world.apply(queue);

    ASSERT_TRUE(world.has<SpawnedItem>(e));
    const auto* tag = world.get<engine::render::MeshTag>(e);
    ASSERT_NE(tag, nullptr);
    // The first spawn took slot 0, so this one gets slot 1.
    EXPECT_EQ(tag->value, 1u);
    ASSERT_NE(world.get<engine::render::Mesh2d>(e), nullptr);
    EXPECT_EQ(world.get<engine::render::Mesh2d>(e)->mesh.id(), mesh.id());
    ASSERT_NE(world.get<engine::render::MeshMaterial2d>(e), nullptr);
    EXPECT_EQ(world.get<engine::render::MeshMaterial2d>(e)->material.id(), material.id());
    ASSERT_NE(world.get<engine::Transform>(e), nullptr);
    EXPECT_EQ(*world.get<engine::Transform>(e), engine::Transform::from_xyz(-64.0f, 96.0f, 0.5f));
    EXPECT_EQ(world.get<engine::Transform>(e)->rotation, 0.0f);
    EXPECT_EQ(world.get<engine::Transform>(e)->scale, (engine::Vec2{1.0f, 1.0f}));
    ASSERT_NE(world.get<DrawOrder>(e), nullptr);
    EXPECT_EQ(*world.get<DrawOrder>(e), order);
    ASSERT_NE(world.get<engine::Visibility>(e), nullptr);
    EXPECT_EQ(*world.get<engine::Visibility>(e), engine::Visibility::Inherited);
    ASSERT_NE(world.get<core::sheet_eviction::SheetUser>(e), nullptr);
    // The sheet user names the sprite group's sheet, which ties the entity to the sheet it draws
    // from.
    EXPECT_EQ(world.get<core::sheet_eviction::SheetUser>(e)->group, "items");

    const auto* animator = world.get<SpriteAnimator>(e);
    ASSERT_NE(animator, nullptr);
    // This compares shared pointers: the animator must hold the very group passed in, not an equal
    // copy.
    EXPECT_EQ(animator->group, group);
    EXPECT_EQ(animator->pattern_x, 2u);
    EXPECT_EQ(animator->pattern_y, 1u);
    EXPECT_EQ(animator->pattern_z, 1u);
    // Pattern (2, 1, 1): (1·2 + 1)·3 + 2 = 11.
    EXPECT_EQ(animator->sprites[0], 511u);

    // One record for each of the two spawns, found by the slot in the mesh tag.
    ASSERT_EQ(instances.records().size(), 2u);
    const ItemInstance& record = instances.records()[1];
    // The record must start with the same sprite the animator shows, 500 + 11.
    EXPECT_EQ(record.sprite, 511u);
    EXPECT_EQ(record.reserved, 0u);
    EXPECT_EQ(record.box, (core::sprite::Box{4.0f, 8.0f, 16.0f, 24.0f}));
    EXPECT_EQ(record.shift, (std::array<float, 2>{6.0f, 3.0f}));
    // The flag says that the records have changed since it was last cleared and need an upload.
    EXPECT_TRUE(instances.dirty());
}

// Both spawns are queued before the queue runs, so the slots must be told apart at the call and
// not when the entities are built.
TEST_F(SpawnItemEntity, SpawnsTakeTheirOwnSlotsAndAFreedSlotIsRewrittenWhole) {
    const engine::Entity a = spawn(group_of("items", 500, {6.0f, 3.0f}), {1, 0, 1}, {1, 2, 3, 4}, {}, {});
    const engine::Entity b = spawn(group_of("items", 500, {6.0f, 3.0f}), {0, 1, 0}, {5, 6, 7, 8}, {}, {});
    world.apply(queue);
    const std::uint32_t slot_a = world.get<engine::render::MeshTag>(a)->value;
    const std::uint32_t slot_b = world.get<engine::render::MeshTag>(b)->value;
    EXPECT_NE(slot_a, slot_b);
    // Pattern (1, 0, 1) gives (1·2 + 0)·3 + 1 = 7, and pattern (0, 1, 0) below gives (0·2 + 1)·3 +
    // 0 = 3.
    EXPECT_EQ(instances.records()[slot_a].sprite, 507u);
    EXPECT_EQ(instances.records()[slot_b].sprite, 503u);

    // The slot of `a` comes back holding a's values; the next spawn, from a
    // group without shift, must leave none of them behind.
    instances.free(slot_a);
    // Cleared after the slot is freed, so that the check at the end can pass through the next
    // spawn alone.
    instances.clear_dirty();
    const engine::Entity c = spawn(group_of("tiles", 40, {}), {0, 0, 0}, {0, 0, 32, 32}, {}, {});
    world.apply(queue);
    // The test stops here if the freed slot was not reused, since the comparison below would then
    // look at the wrong record.
    ASSERT_EQ(world.get<engine::render::MeshTag>(c)->value, slot_a);
    // The fields not set here keep their defaults. Comparing whole records therefore catches a
    // shift of {6, 3} left over from `a`.
    ItemInstance want;
    want.sprite = 40;
    want.box = {0, 0, 32, 32};
    EXPECT_EQ(instances.records()[slot_a], want);
    // Reusing the slot must not make the table longer.
    EXPECT_EQ(instances.records().size(), 2u);
    EXPECT_TRUE(instances.dirty()) << "the rewritten record must reach the next upload";
}

}  // namespace
