// Sizing the game view's frame to its area.
#include "src/shared/core/game_state.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"

#include "engine/app/app.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace game_ui::game_overlay {
namespace {

using engine::Entity;
using engine::ui::ComputedNode;
using engine::ui::Node;
using engine::ui::Val;

// Checks the sizing in two layers: fit_viewport as a plain calculation, then update_viewport_size
// run by an app that holds nothing but that system. No layout runs here, so the tests write the
// area's ComputedNode by hand, in physical pixels with the inverse scale factor that turns them
// back into logical ones. The system reads the GameViewportContainer's area and writes the size to
// the GameViewportBorder's Node, which the tests then read.
ComputedNode area_node(float width, float height, float scale_factor) {
    ComputedNode node;
    node.size = {width * scale_factor, height * scale_factor};
    node.inverse_scale_factor = 1 / scale_factor;
    return node;
}

// The area (logical pixels, at either scale factor) and the frame it gets.
TEST(FitViewport, LargestFifteenByElevenRectangleInsideTheInset) {
    struct Case {
        float width, height;
        float frame_width, frame_height;
    };
    // The inset takes 8 px off each dimension before the ratio applies: 1000 x 500 leaves 992 x
    // 492, and 492 * 15 / 11 = 670.909; 600 x 800 leaves 592 x 792, and 592 * 11 / 15 = 434.133.
    const std::vector<Case> cases{
        {1000, 500, 670.9091f, 492},   // wider than 15:11: the height decides
        {600, 800, 592, 434.1333f},    // narrower: the width decides
        {488, 360, 480, 352},          // exactly 15:11: the width decides
        {308, 228, 300, 220},          // the area's minimum size
    };
    for (const auto& c : cases) {
        const engine::Vec2 frame = fit_viewport({c.width, c.height});
        EXPECT_NEAR(frame.x, c.frame_width, 1e-3) << c.width << "x" << c.height;
        EXPECT_NEAR(frame.y, c.frame_height, 1e-3) << c.width << "x" << c.height;
    }
}

// A side of 8 is used up exactly by the inset and a side of 4 goes below zero; one such side is
// enough to make both dimensions zero.
TEST(FitViewport, NothingLeftOfTheAreaGivesNoSize) {
    for (const engine::Vec2 area : {engine::Vec2{0, 0}, engine::Vec2{8, 500}, engine::Vec2{500, 4}, engine::Vec2{-20, -20}}) {
        EXPECT_EQ(fit_viewport(area), (engine::Vec2{})) << area.x << "x" << area.y;
    }
}

class ViewportSizeTest : public testing::Test {
protected:
    void SetUp() override {
        app.add_systems(engine::Update, engine::named<&update_viewport_size>());
        frame = app.world().spawn(Node{}, GameViewportBorder{});
    }
    Node& frame_node() { return app.world().get_mut<Node>(frame)->edit(); }

    engine::App app;
    Entity frame;
};

TEST_F(ViewportSizeTest, FrameTakesTheFittedSizeInLogicalPixels) {
    for (float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        // At scale 1.5 the node holds 1500 x 750 physical pixels, which is still 1000 x 500
        // logical, so both rounds expect the same frame.
        const Entity area = app.world().spawn(area_node(1000, 500, scale), GameViewportContainer{});
        app.update();
        EXPECT_EQ(frame_node().width.kind, Val::px(0).kind);
        EXPECT_NEAR(frame_node().width.value, 670.9091f, 1e-3);
        EXPECT_NEAR(frame_node().height.value, 492.0f, 1e-3);
        // The next round spawns its own area, and with two present the system would leave the
        // frame alone.
        app.world().despawn(area);
    }
}

TEST_F(ViewportSizeTest, OnlyAChangedAreaIsFollowed) {
    const Entity area = app.world().spawn(area_node(1000, 500, 1), GameViewportContainer{});
    app.update();
    // Unchanged area: the frame keeps what was set on it meanwhile.
    frame_node().width = Val::px(1);
    app.update();
    EXPECT_EQ(frame_node().width.value, 1.0f);
    app.world().get_mut<ComputedNode>(area)->edit() = area_node(600, 800, 1);
    // The system follows change marks, so the new size is marked explicitly before the update that
    // should pick it up.
    app.world().mark_changed<ComputedNode>(area);
    app.update();
    EXPECT_NEAR(frame_node().width.value, 592.0f, 1e-3);
    EXPECT_NEAR(frame_node().height.value, 434.1333f, 1e-3);
}

TEST_F(ViewportSizeTest, AmbiguousOrEmptyAreasLeaveTheFrameAlone) {
    struct Case {
        const char* name;
        std::vector<ComputedNode> areas;
        int frames;
    };
    const std::vector<Case> cases{
        {"no area", {}, 1},
        {"two areas", {area_node(1000, 500, 1), area_node(600, 800, 1)}, 1},
        {"two frames", {area_node(1000, 500, 1)}, 2},
        {"minimised window", {area_node(0, 0, 1)}, 1},
        {"smaller than the inset", {area_node(6, 300, 1)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Entity> spawned;
        for (const auto& node : c.areas) spawned.push_back(app.world().spawn(node, GameViewportContainer{}));
        // Starts at 1 because SetUp has already spawned one frame; a count of 2 adds a single
        // extra.
        for (int i = 1; i < c.frames; ++i) spawned.push_back(app.world().spawn(Node{}, GameViewportBorder{}));
        // Neither 123 nor 45 is a size these areas could produce, so any write by the system would
        // show.
        frame_node().width = Val::px(123);
        frame_node().height = Val::px(45);
        app.update();
        EXPECT_EQ(frame_node().width.value, 123.0f);
        EXPECT_EQ(frame_node().height.value, 45.0f);
        // Leftover areas or frames would make the following cases ambiguous for the wrong reason.
        for (Entity e : spawned) app.world().despawn(e);
    }
}

}  // namespace
}  // namespace game_ui::game_overlay
