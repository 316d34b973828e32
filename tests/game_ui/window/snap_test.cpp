// Windows gliding into place: the ease of marked windows frame by frame, and
// the records a drop leaves, which make windows of another dock that moved
// since glide when the next drag starts.
#include "src/game_ui/window/snap.hpp"
#include "tests/game_ui/window/window_app.hpp"

#include <gtest/gtest.h>

namespace window_test {
namespace {

// Just the ease, at a fixed frame step.
struct Ease {
    explicit Ease(double dt) {
        app.add_systems(engine::Update, &snap_window_to_place);
        app.world().insert_resource(engine::TimeUpdateStrategy{engine::Seconds{dt}});
    }
    Entity marked(Vec2 offset) {
        return app.world().spawn(ui::UiTransform{offset, {1, 1}}, SnapToPlace{});
    }
    Vec2 offset(Entity e) { return app.world().get<ui::UiTransform>(e)->translation; }
    bool snapping(Entity e) { return app.world().has<SnapToPlace>(e); }
    engine::App app;
};

TEST(SnapToPlace, OneArrivalPerFrameTheOthersWaitForTheNext) {
    Ease ease(1.0 / 60);
    const Entity near = ease.marked({0.3f, -0.5f});
    const Entity far = ease.marked({100, 0});
    ease.app.update();
    EXPECT_EQ(ease.offset(near), (Vec2{0, 0}));
    EXPECT_FALSE(ease.snapping(near));
    EXPECT_EQ(ease.offset(far), (Vec2{100, 0}));  // not advanced in that frame
    ease.app.update();
    EXPECT_NEAR(ease.offset(far).x, 27.29f, 0.01f);
    EXPECT_TRUE(ease.snapping(far));
}

TEST(SnapToPlace, AtAQuarterOfAFiftiethTheOffsetVanishesInOneStep) {
    Ease ease(0.025);
    const Entity e = ease.marked({40, -12});
    ease.app.update();
    EXPECT_EQ(ease.offset(e), (Vec2{0, 0}));
    EXPECT_TRUE(ease.snapping(e));  // arrival is noticed on the next run
    ease.app.update();
    EXPECT_FALSE(ease.snapping(e));
}

// A drop leaves every window of its dock recorded where it stood. With no
// drag running the records stay; windows of that dock that move meanwhile
// (a window above them closed) glide when the next drag, in the other dock,
// starts.
TEST(SnapToPlace, RecordsOfAnEarlierDropMakeMovedWindowsGlideAtTheNextDrag) {
    WindowApp app;
    app.build();
    const Entity a = app.open("A", 60), b = app.open("B", 60), c = app.open("C", 60);
    const Entity l = app.open("L", 200);
    app.drag(app.grip(c), {app.grip(c).x, app.grip(c).y + 2});  // a drop in place: a commit
    EXPECT_EQ(app.count<PreviousPosition>(), 3u);
    EXPECT_EQ(app.count<SnapToPlace>(), 0u);

    app.world().trigger(CloseUIWindow{app.world().get<UIWindow>(a)->id});
    app.frames(3);
    EXPECT_EQ(app.count<PreviousPosition>(), 2u);  // still waiting
    EXPECT_EQ(app.world().get<ui::UiTransform>(b)->translation, (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(app.rect(b).top, 20);  // b has moved up under its record

    app.grab_and_move(app.grip(l), {app.grip(l).x + 3, app.grip(l).y}, 1);
    // b and c are drawn where they were and glide up from there.
    EXPECT_TRUE(app.world().has<SnapToPlace>(b));
    EXPECT_TRUE(app.world().has<SnapToPlace>(c));
    EXPECT_EQ(app.count<PreviousPosition>(), 1u);  // the dragged window's own
    EXPECT_NEAR(app.world().get<ui::UiTransform>(b)->translation.y, 72 * 0.2729f, 1e-3);  // one frame of the ease
    app.drop();
    app.frames(30);
    EXPECT_EQ(app.world().get<ui::UiTransform>(b)->translation, (Vec2{0, 0}));
    EXPECT_EQ(app.world().get<ui::UiTransform>(c)->translation, (Vec2{0, 0}));
    EXPECT_EQ(app.count<SnapToPlace>(), 0u);
}

}  // namespace
}  // namespace window_test
