// Creature instance records kept in step with the creatures: still or
// moving frames and the walking phase from the step's progress, the facing's
// cells and box, the hover highlight, the upload, and creatures hidden out
// of view.
#include "tests/agent/agent_app.hpp"

#include "src/map/viewport.hpp"

#include "engine/transform/visibility.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace agent_test;
using agent::components::Hovered;
using agent::instancing::AgentInstances;
using agent::instancing::LoadedMaterials;

// Drives the creature app one frame at a time and checks the instance record each creature ends up
// with, and the storage buffer the records are copied into. A test spawns a creature, runs a frame
// so that its record exists, then triggers a move, a turn or a hover change and reads the record
// again after the next frame. Changes are thus judged by what a whole frame makes of them, and the
// order of spawn, frame, event and frame matters.
class Records : public AgentApp {
protected:
    void SetUp() override {
        AgentApp::SetUp();
        lay_ground();
    }
    void frame_time(double seconds) { res<engine::TimeUpdateStrategy>().manual = engine::Seconds{seconds}; }
    const std::vector<std::byte>& buffer_bytes() {
        return res<engine::asset::Assets<engine::asset::StorageBuffer>>().get(res<LoadedMaterials>().buffer)->bytes;
    }
    // The version of the material asset stands in for rebinding: a frame that leaves it equal has
    // not touched the material. The lookup throws until a creature has brought in the "outfits"
    // sheet, so spawn first.
    std::uint64_t material_version() {
        const auto& m = res<LoadedMaterials>().by_sheet.at("outfits").material;
        return res<engine::asset::Assets<engine::render::Material2d>>().version(m.id());
    }
};

TEST_F(Records, TheWalkingPhaseFollowsTheStepOncePerStep) {
    struct Case {
        std::vector<double> frames;  // into a 300 ms step
        std::uint32_t phase;
    };
    // Eight phases: 40 % is phase 3, 99.9 % phase 7, never 8.
    const Case cases[] = {{{0.12}, 3}, {{0.15, 0.1497}, 7}, {{0.15}, 4}, {{0.01}, 0}};
    std::uint16_t id = 1;
    for (const Case& c : cases) {
        const engine::Entity e = spawn(id, {100, 100, 7}, EightPhases);
        // A frame of zero length sets the creature up without using any time, so the step below
        // starts at progress 0.
        frame_time(0.0);
        frame();
        move(id, {100, 100, 7}, WalkDirection::East);
        for (double t : c.frames) {
            frame_time(t);
            frame();
        }
        const auto r = record(e);
        // The moving cells start at 100, with four facings per phase and East as column 1. A frame
        // of 0.12 s is 40 % of the step: 0.4 * 8 = 3.2, so phase 3 and cell 100 + 12 + 1 = 113.
        EXPECT_EQ(r.sprites[0], 100 + c.phase * 4 + 1) << "moving cell of phase " << c.phase;
        EXPECT_EQ(r.box, (std::array<float, 4>{1, 0, 30, 32})) << "the moving box of the facing";
        remove(id++);
    }
}

TEST_F(Records, AMovingGroupWithoutAnimationKeepsItsOnePhaseAndTheStillFramesComeBack) {
    const engine::Entity goblin = spawn(1, {100, 100, 7});
    frame();
    move(1, {100, 100, 7}, WalkDirection::North);
    std::vector<std::uint32_t> seen;
    // These five frames all fall within the step; the sixth, after the loop, finishes it and
    // brings the still cells back.
    for (int i = 0; i < 5; ++i) {
        frame();
        seen.push_back(record(goblin).sprites[0]);
    }
    EXPECT_EQ(seen, std::vector<std::uint32_t>(5, 100u)) << "facing North, moving cells from 100";
    frame();
    EXPECT_EQ(record(goblin).sprites[0], 0u) << "at rest: the still frame of the facing";
    EXPECT_EQ(record(goblin).box[2], 32.0f);
}

TEST_F(Records, TurningWhileStandingChangesOnlyTheCellsAndTheBox) {
    const engine::Entity goblin = spawn(1, {100, 100, 7});
    frame();
    const auto before = record(goblin);
    network::events::AgentChangedDirection turn;
    turn.agent_id = AgentId{1};
    turn.facing = Direction::West;
    world().trigger(turn);
    frame();
    auto after = record(goblin);
    // West is column 3 and the outfit has two layers, so its cells start at 3 * 2 = 6.
    EXPECT_EQ(after.sprites[0], 6u);
    EXPECT_EQ(after.sprites[1], 7u);
    EXPECT_EQ(after.box[0], 3.0f);
    // With the two expected differences put back, comparing whole records proves that no other
    // field moved.
    after.sprites = before.sprites;
    after.box = before.box;
    EXPECT_EQ(after, before);
}

TEST_F(Records, HoverLightsTheRecordAndRegainingItInOneFrameKeepsItLit) {
    const engine::Entity goblin = spawn(1, {100, 100, 7});
    frame();
    world().insert(goblin, Hovered{});
    frame();
    EXPECT_EQ(record(goblin).hovered, 1u);
    world().remove<Hovered>(goblin);
    frame();
    EXPECT_EQ(record(goblin).hovered, 0u);
    // No frame runs between these three changes, so the record has to follow the final state.
    // Applying the removal after the insertions would leave the creature dark.
    world().insert(goblin, Hovered{});
    world().remove<Hovered>(goblin);
    world().insert(goblin, Hovered{});
    frame();
    EXPECT_EQ(record(goblin).hovered, 1u);
    // The only creature has slot 0, so its hover flag is at byte 56 of the buffer, stored as a
    // little-endian 1.
    EXPECT_EQ(std::memcmp(buffer_bytes().data() + 56, "\x01\0\0\0", 4), 0) << "uploaded in the same frame";
}

TEST_F(Records, OnlyFramesThatChangedARecordUploadAndRebind) {
    frame();
    EXPECT_EQ(buffer_bytes().size(), 1u) << "nothing to upload yet";
    const engine::Entity goblin = spawn(1, {100, 100, 7});
    spawn(2, {101, 100, 7});
    frame();
    // Two records of 64 bytes. This must hold before the copy below reads the first four bytes.
    ASSERT_EQ(buffer_bytes().size(), 128u) << "64 bytes a record";
    std::uint32_t cell = 0;
    std::memcpy(&cell, buffer_bytes().data(), 4);
    EXPECT_EQ(cell, record(goblin).sprites[0]);
    const std::uint64_t version = material_version();
    frames(3);
    EXPECT_EQ(material_version(), version) << "standing still uploads nothing";
    EXPECT_FALSE(res<AgentInstances>().dirty());
}

TEST_F(Records, CreaturesOutOfViewAreHiddenUnlessNearThePlayer) {
    const engine::Entity near_center = spawn(1, {100, 100, 7});
    const engine::Entity far = spawn(2, {130, 100, 7});
    // A hundred tiles from the view's centre, but one tile diagonally from the player placed at
    // (201, 201): nearness to the player alone keeps it shown.
    const engine::Entity near_player = spawn(3, {200, 200, 7});
    frame();
    EXPECT_EQ(*get<engine::Visibility>(far), engine::Visibility::Inherited) << "no centre yet: nothing changes";
    res<map::viewport::ViewportCenter>().center = Position{100, 100, 7};
    world().spawn(player::components::Player{AgentId{50}}, Position{201, 201, 7});
    frame();
    EXPECT_EQ(*get<engine::Visibility>(near_center), engine::Visibility::Inherited);
    EXPECT_EQ(*get<engine::Visibility>(far), engine::Visibility::Hidden);
    EXPECT_EQ(*get<engine::Visibility>(near_player), engine::Visibility::Inherited);
}

}  // namespace
