// Creatures coming into view and leaving it: the entity tree with its
// plate, the Map's tables, the instance slot and first record, replacement
// of a creature of the same id, unknown outfits, and health, mana and speed
// updates.
#include "tests/agent/agent_app.hpp"

#include "src/agent/hud.hpp"
#include "src/map/draw_order.hpp"
#include "src/map/tile_agents.hpp"
#include "src/shared/overlay/hud.hpp"

#include "engine/render/components.hpp"
#include "engine/text/components.hpp"
#include "engine/state/state.hpp"
#include "engine/transform/visibility.hpp"

#include <gtest/gtest.h>

namespace {

using namespace agent_test;
using agent::components::Agent;
using agent::components::AgentHud;
using agent::components::Health;
using agent::components::HealthState;
using agent::hud::HudBar;
using agent::components::Mana;
using agent::instancing::AgentInstances;
using agent::instancing::LoadedMaterials;

// Follows creatures from the spawn event to their removal and checks what each step leaves in the
// world. A spawn builds the creature's entity with its plate, enters it in the Map's tables and
// gives it an instance slot, whose record is read after a frame. Later events address the creature
// by id, so the tests compare three views of it that must agree: the entity, the Map's tables and
// the slot. Removal, replacement and the end of a session have to clear or hand over each of them.
class Spawning : public AgentApp {
protected:
    void SetUp() override {
        AgentApp::SetUp();
        lay_ground();
    }
    // Relative to the parent, not to the world. The entity must have a Transform, as the result is
    // used unchecked.
    engine::Vec2 local(engine::Entity e) {
        const auto& t = get<engine::Transform>(e)->translation;
        return {t.x, t.y};
    }
    // Only for entities that have a parent; a creature without one is tested with
    // get<engine::Parent> instead.
    engine::Entity parent(engine::Entity e) { return get<engine::Parent>(e)->get(); }
    std::size_t creatures() { return world().query<engine::Entity, engine::With<Agent>>().count(); }
    std::size_t plates() {
        return world().query<engine::Entity, engine::With<agent::components::WorldHud>>().count();
    }
};

TEST_F(Spawning, ACreatureArrivesWithItsTreeOnItsFloorAndInItsTile) {
    // The raised ground has to lie there before the spawn, because the creature's position takes
    // in the tile's elevation.
    put({100, 100, 7}, {HighGround});
    const engine::Entity goblin = spawn(7, {100, 100, 7});
    frame();
    ASSERT_FALSE(goblin.is_null());
    const Agent& a = *get<Agent>(goblin);
    EXPECT_EQ(a.name, "Goblin");
    EXPECT_EQ(a.id, AgentId{7});
    EXPECT_EQ(a.facing, Direction::South);
    // Rows 1 and 2 both give a nonzero AND with 3, so neither of these rows is skipped when cells
    // are collected.
    EXPECT_EQ(a.row_mask, 3);
    EXPECT_EQ(a.moving_boxes[1], (core::sprite::Box{1, 0, 30, 32}));
    // 100 * 32 = 3200, less the elevation of 8, is 3192 on both axes; y is then negated, since it
    // grows upwards.
    EXPECT_EQ(local(goblin).x, 3192.0f) << "tile (100, 100, 7) at elevation 8";
    EXPECT_EQ(local(goblin).y, -3192.0f);
    EXPECT_EQ(parent(goblin), floor(7));
    EXPECT_EQ(res<map::storage::Map>().agents_at({100, 100, 7}), std::vector<AgentId>{AgentId{7}});
    EXPECT_EQ(get<map::draw_order::DrawOrder>(goblin)->layer, 1u);
    EXPECT_EQ(*get<Health>(goblin), (Health{100, 100}));
    EXPECT_FALSE(get<Mana>(goblin));

    // Its plate: root under the creature, moved by the outfit's shift.
    const AgentHud& hud = *get<AgentHud>(goblin);
    EXPECT_EQ(parent(hud.root), goblin);
    EXPECT_TRUE(get<overlay::HudScaled>(hud.root));
    // The outfit's shift is (2, 3). It is taken from 16 across and added to 4 upwards, which puts
    // the root at (14, 7).
    EXPECT_EQ(local(hud.root).x, 16.0f - 2.0f);
    EXPECT_EQ(local(hud.root).y, 3.0f + 4.0f);
    EXPECT_EQ(get<engine::render::RenderLayers>(hud.name_plate)->mask, 1u << 2);
    EXPECT_EQ(get<engine::text::Text>(hud.name_plate)->sections.at(0).text, "Goblin");
    // Stops the test here if there is no bar, as the lines below dereference it.
    ASSERT_TRUE(hud.health_bar);
    EXPECT_FALSE(hud.mana_bar) << "creatures the server shows have no mana bar";
    // The offset belongs to the bar's parent, so that is the entity measured.
    EXPECT_EQ(local(parent(*hud.health_bar)).y, -2.0f);
    // Health is 100 of 100, so 29 is the width of a full bar.
    EXPECT_EQ(get<engine::render::Sprite>(*hud.health_bar)->custom_size->x, 29.0f);
}

TEST_F(Spawning, TheFirstRecordHoldsTheStillFramesOfTheFacing) {
    const engine::Entity goblin = spawn(1, {100, 100, 7});
    frame();
    const auto r = record(goblin);
    // Two layers, facing South (column 2): cells 4 and 5.
    EXPECT_EQ(r.layer_count, 2u);
    EXPECT_EQ(r.sprites[0], 4u);
    EXPECT_EQ(r.sprites[1], 5u);
    EXPECT_EQ(r.colors, 0x04030201u) << "head in the lowest byte";
    EXPECT_EQ(r.box, (std::array<float, 4>{2, 0, 32, 32}));
    EXPECT_EQ(r.shift, (std::array<float, 2>{2, 3}));
    EXPECT_EQ(r.hovered, 0u);
}

TEST_F(Spawning, CellsAreCollectedRowByRowUpToSix) {
    struct Case {
        std::uint32_t layers, rows;
        std::uint8_t mask;
        std::uint32_t phase, z;
        std::vector<std::uint32_t> cells;
    };
    // Groups of 4 columns; cell i of the list is 1000 + i. Facing column 1.
    const Case cases[] = {
        {2, 3, 3, 0, 0, {1002, 1003, 1010, 1011, 1018, 1019}},  // rows 0, 1, 2
        {3, 3, 3, 0, 0, {1003, 1004, 1005, 1015, 1016, 1017}},  // rows 0 and 1 fill six
        {1, 3, 2, 0, 0, {1001, 1009}},                          // row 1 AND 2 is 0: skipped
        {1, 3, 0, 0, 0, {1001}},                                // only row 0
        {2, 1, 3, 1, 0, {1010, 1011}},                          // phase 1: past the 8 cells of phase 0
        {2, 1, 3, 9, 0, {0, 0}},                                // past the end of the list
        {0, 3, 3, 0, 0, {}},
    };
    // The function is called directly, without a creature or a frame, so each case depends only on
    // the group and the arguments given here.
    for (const Case& c : cases) {
        core::sprite::SpriteGroup g;
        g.pattern_x = 4;
        g.pattern_y = c.rows;
        g.layers = c.layers;
        // Cells for two phases. The index is ((phase * rows + row) * 4 + column) * layers + layer:
        // with 2 layers, row 1 and column 1 this is (4 + 1) * 2 = 10, hence 1010 in the first
        // case. With no layers the list stays empty.
        for (std::uint32_t i = 0; i < 2 * 4 * c.rows * c.layers; ++i) g.sprite_ids.push_back(1000 + i);
        const auto got = agent::instancing::collect_cells(g, c.phase, 1, c.z, c.mask);
        // Only the first count entries are compared. A phase past the end of the list still counts
        // its cells, as zeros, while a group without layers counts none.
        EXPECT_EQ(std::vector<std::uint32_t>(got.sprites.begin(), got.sprites.begin() + got.count), c.cells)
            << c.layers << " layers, " << c.rows << " rows, mask " << int{c.mask} << ", phase " << c.phase;
    }
}

TEST_F(Spawning, SlotsAreSharedPerSheetAndReusedLastFreedFirst) {
    const engine::Entity a = spawn(1, {100, 100, 7});
    // Another outfit on the same sheet, so it must share the mesh and material of the first.
    const engine::Entity b = spawn(2, {101, 100, 7}, EightPhases);
    spawn(3, {102, 100, 7});
    frame();
    EXPECT_EQ(res<LoadedMaterials>().by_sheet.size(), 1u) << "one material and quad for the outfit sheet";
    EXPECT_EQ(get<engine::render::Mesh2d>(a)->mesh, get<engine::render::Mesh2d>(b)->mesh);
    EXPECT_EQ(get<engine::render::MeshMaterial2d>(a)->material, get<engine::render::MeshMaterial2d>(b)->material);
    // The three creatures hold slots 0, 1 and 2. This frees slot 0 and the next line slot 1, so
    // slot 1 is on top when the next creature asks.
    remove(1);
    remove(2);
    frame();
    EXPECT_EQ(get<engine::render::MeshTag>(spawn(4, {100, 101, 7}))->value, 1u) << "freed last, reused first";
    EXPECT_EQ(get<engine::render::MeshTag>(spawn(5, {100, 102, 7}))->value, 0u);
    // Five spawns, but never more than three creatures at once, so the record list has not grown
    // past three.
    EXPECT_EQ(res<AgentInstances>().records().size(), 3u);
}

TEST_F(Spawning, ASpawnForAKnownIdReplacesTheCreatureInItsSlot) {
    const engine::Entity old = spawn(1, {100, 100, 7});
    frame();
    // Read now, because the old entity no longer exists after the replacement.
    const std::uint32_t slot = get<engine::render::MeshTag>(old)->value;
    const engine::Entity fresh = spawn(1, {104, 104, 7}, EightPhases);
    frame();
    EXPECT_FALSE(world().contains(old));
    EXPECT_EQ(creatures(), 1u);
    EXPECT_EQ(plates(), 1u) << "the old plate went with its creature";
    EXPECT_EQ(entity(1), fresh);
    EXPECT_EQ(get<engine::render::MeshTag>(fresh)->value, slot);
    // The first outfit has two layers and this one has one, so a record left over from the old
    // creature would show 2.
    EXPECT_EQ(record(fresh).layer_count, 1u) << "the record is rewritten for the new outfit";
    EXPECT_TRUE(res<map::storage::Map>().agents_at({100, 100, 7}).empty());
    EXPECT_EQ(res<map::storage::Map>().agents_at({104, 104, 7}), std::vector<AgentId>{AgentId{1}});
}

TEST_F(Spawning, AnUnknownOutfitRemovesTheOldCreatureAndSaysTheClientIsOutdated) {
    spawn(1, {100, 100, 7});
    frame();
    // The old creature goes even though nothing can take its place: the spawn returns a null
    // entity, and the Map must not keep the id or the tile entry.
    EXPECT_TRUE(spawn(1, {100, 100, 7}, 999).is_null());
    frame();
    EXPECT_EQ(outdated, 1);
    EXPECT_EQ(creatures(), 0u);
    EXPECT_FALSE(res<map::storage::Map>().agent_entities.contains(AgentId{1}));
    EXPECT_TRUE(res<map::storage::Map>().agents_at({100, 100, 7}).empty());
}

TEST_F(Spawning, APositionOnNoFloorIsDropped) {
    EXPECT_TRUE(spawn(1, {100, 100, 16}).is_null());
    frame();
    EXPECT_EQ(creatures(), 0u);
    // The outfit itself is known, so dropping the spawn must not raise the notice of an outdated
    // client.
    EXPECT_EQ(outdated, 0);
}

TEST_F(Spawning, ASpawnWithThePlayersIdKeepsThePlayersCreature) {
    const engine::Entity mine = spawn(9, {100, 100, 7});
    frame();
    // Turns an ordinary creature into the player's by hand: the marker, its own health and mana,
    // and no queue of steps. The spawn below must carry these over to the new entity.
    world().insert(mine, player::components::Player{AgentId{9}}, Health{150, 400}, Mana{40, 80});
    world().remove<agent::movement::MoveQueue>(mine);
    const engine::Entity again = spawn(9, {101, 100, 7});
    frame();
    EXPECT_EQ(get<player::components::Player>(again)->id, AgentId{9});
    EXPECT_EQ(*get<Health>(again), (Health{150, 400})) << "not the spawn's share of 100";
    EXPECT_EQ(*get<Mana>(again), (Mana{40, 80}));
    EXPECT_FALSE(get<agent::movement::MoveQueue>(again)) << "the player's steps are not queued here";
    EXPECT_FALSE(get<engine::Parent>(again)) << "the player's creature hangs under no floor";
    const AgentHud& hud = *get<AgentHud>(again);
    // The bar exists because the mana came along from the old entity; an ordinary spawn has none.
    ASSERT_TRUE(hud.mana_bar);
    EXPECT_EQ(local(parent(*hud.mana_bar)).y, -7.0f) << "under the health bar";
}

TEST_F(Spawning, RemovalOfAnIdWhoseEntityIsGoneStillClearsTheMap) {
    const engine::Entity goblin = spawn(1, {100, 100, 7});
    frame();
    // Despawning directly bypasses the removal event, so the Map still names id 1. The removal
    // must then work from the id alone, without an entity to read.
    world().despawn(goblin);
    remove(1);
    frame();
    EXPECT_FALSE(res<map::storage::Map>().agent_entities.contains(AgentId{1}));
    EXPECT_TRUE(res<map::storage::Map>().agents_at({100, 100, 7}).empty());
    remove(2);  // never known: nothing happens
    frame();
}

TEST_F(Spawning, LifeManaAndSpeedUpdatesReachTheirComponents) {
    const engine::Entity goblin = spawn(1, {100, 100, 7});
    frame();
    network::events::AgentLifeChanged life;
    life.agent_id = AgentId{1};
    life.current = 45;
    life.max = 100;
    // The handlers run within the trigger itself, so the components can be checked without a frame
    // in between.
    world().trigger(life);
    EXPECT_EQ(*get<Health>(goblin), (Health{45, 100}));
    network::events::AgentManaChanged mana;
    mana.agent_id = AgentId{1};
    mana.current = 5;
    mana.max = 10;
    world().trigger(mana);
    EXPECT_FALSE(get<Mana>(goblin)) << "a creature without mana ignores it";
    network::events::AgentSpeedUpdated speed;
    speed.agent_id = AgentId{1};
    speed.speed = 100;
    world().trigger(speed);
    EXPECT_EQ(get<Agent>(goblin)->speed, 100u);
    // The move comes after the speed change, so the timer of this step is already set from a speed
    // of 100.
    move(1, {100, 100, 7}, WalkDirection::North);
    EXPECT_EQ(get<agent::movement::Moving>(goblin)->timer.duration(), engine::Seconds{0.6}) << "the next step is slower";
}

TEST_F(Spawning, TheEndOfASessionTakesEveryCreatureAndStartsSlotsAgain) {
    for (std::uint16_t id = 1; id <= 3; ++id) spawn(id, {static_cast<std::uint16_t>(100 + id), 100, 7});
    frame();
    // This only requests the change of state; the creatures are taken away in the frame that
    // carries it out.
    world().resource_mut<engine::PendingState<core::GameState>>()->edit().value = core::GameState::LoginScreen;
    frame();
    EXPECT_EQ(creatures(), 0u);
    EXPECT_EQ(plates(), 0u);
    // With the list empty, the next session hands out slots from 0 again.
    EXPECT_TRUE(res<AgentInstances>().records().empty());
    EXPECT_EQ(res<LoadedMaterials>().by_sheet.size(), 1u) << "materials outlive the session";
}

TEST_F(Spawning, AnEvictedSheetGetsANewMaterialForItsNextCreature) {
    spawn(1, {100, 100, 7});
    frame();
    // A copy of the handle, since the table entry it comes from is erased by the eviction below.
    const auto old = res<LoadedMaterials>().by_sheet.at("outfits").material;
    world().trigger(core::sheet_eviction::SheetEvicted{"terrain", "terrain.png"});
    EXPECT_EQ(res<LoadedMaterials>().by_sheet.size(), 1u) << "a sheet creatures never used changes nothing";
    world().trigger(core::sheet_eviction::SheetEvicted{"outfits", "outfits.png"});
    EXPECT_TRUE(res<LoadedMaterials>().by_sheet.empty());
    // Creature 1 is still in the world, but the sheet's entry is gone, so this spawn has to make a
    // new material instead of finding the old one.
    const engine::Entity next = spawn(2, {101, 100, 7});
    EXPECT_NE(get<engine::render::MeshMaterial2d>(next)->material, old);
}

}  // namespace
