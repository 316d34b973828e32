// The window system driven through the pointer, as a player uses it: cursor
// moves, presses and wheel turns go in through the window layer, frames are
// stepped at 60 per second, and each test ends with the order and sizes
// the docks are left with.
#include "src/game_ui/window/drag.hpp"
#include "src/game_ui/window/order.hpp"
#include "src/player/interaction/mode.hpp"
#include "tests/game_ui/window/window_app.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace window_test {
namespace {

using engine::input::MouseButton;

class Interaction : public ::testing::Test {
protected:
    void SetUp() override { app.build(); }
    std::vector<std::size_t> previews(const std::vector<Entity>& windows) {
        std::vector<std::size_t> out;
        for (Entity w : windows) {
            const PreviewIndex* p = app.world().get<PreviewIndex>(w);
            out.push_back(p ? p->value : SIZE_MAX);
        }
        return out;
    }
    std::vector<float> tops(const std::vector<Entity>& windows) {
        std::vector<float> out;
        for (Entity w : windows) out.push_back(app.rect(w).top);
        return out;
    }
    std::vector<float> heights(const std::vector<Entity>& windows) {
        std::vector<float> out;
        for (Entity w : windows) out.push_back(app.rect(w).height);
        return out;
    }
    Vec2 offset(Entity w) { return app.world().get<ui::UiTransform>(w)->translation; }
    std::string id_text(Entity w) { return std::to_string(app.world().get<UIWindow>(w)->id.value); }
    void click(Vec2 at) {
        app.move(at);
        app.frames();
        app.press();
        app.frames();
        app.release();
        app.frames();
    }
    // Nothing of a drag is left: no intent, no preview places, no slot.
    void expect_no_drag_left() {
        EXPECT_EQ(app.count<DraggingIntent>(), 0u);
        EXPECT_EQ(app.count<PreviewIndex>(), 0u);
        EXPECT_EQ(app.count<UIWindowPreview>(), 0u);
        EXPECT_EQ(app.count<SnapToPlace>(), 0u);
    }
    WindowApp app;
};

// The third of three windows is dragged to the top of its dock. While it
// floats, the dock previews the order with a gap where it would land; the
// drop commits that order and the window glides into its slot.
TEST_F(Interaction, WindowDraggedToTheTopOfItsDockCommitsTheNewOrder) {
    const Entity a = app.open("A", 60), b = app.open("B", 60), c = app.open("C", 60);
    int root_drag_starts = 0, root_drags = 0, root_drag_ends = 0;
    app.world().observe_entity(c, [&](engine::Trigger<ui::Pointer<ui::DragStart>>) { ++root_drag_starts; });
    app.world().observe_entity(c, [&](engine::Trigger<ui::Pointer<ui::Drag>>) { ++root_drags; });
    app.world().observe_entity(c, [&](engine::Trigger<ui::Pointer<ui::DragEnd>>) { ++root_drag_ends; });

    const Vec2 from = app.grip(c);
    const Vec2 to{from.x, 30};
    // The drag starts where the pointer first moves with the button held:
    // the first of the six steps. The window keeps the grip it had there.
    const Vec2 drag_start{from.x, from.y + (to.y - from.y) / 6};
    const Vec2 grip_offset{app.rect(c).center().x - drag_start.x, app.rect(c).center().y - drag_start.y};
    app.grab_and_move(from, to);
    app.frames(2);

    // Mid-drag: the preview order, the gap right after the floating window,
    // and the window held at the pointer with its grip.
    EXPECT_EQ(previews({c, a, b}), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(app.indices({a, b, c}), (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(app.count<UIWindowPreview>(), 1u);
    const std::vector<Entity> kids = app.children(app.right_dock);
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0], c);
    EXPECT_TRUE(app.world().has<UIWindowPreview>(kids[1]));
    EXPECT_EQ(app.world().get<ui::GlobalZIndex>(c)->value, 20);
    EXPECT_NEAR(app.rect(c).center().x, to.x + grip_offset.x, 0.01);
    EXPECT_NEAR(app.rect(c).center().y, to.y + grip_offset.y, 0.01);
    EXPECT_FLOAT_EQ(app.rect(a).top, kRightDockAt.y + 72);  // below the gap
    EXPECT_FLOAT_EQ(app.rect(kids[1]).height, 72);

    app.drop();
    EXPECT_EQ(app.outcomes, (std::vector<std::string>{"commit " + std::to_string(app.dock_id(app.right_dock).value)}));
    EXPECT_EQ(app.indices({c, a, b}), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(app.windows_in(app.right_dock), (std::vector<Entity>{c, a, b}));
    EXPECT_EQ(app.world().get<ui::GlobalZIndex>(c), nullptr);
    app.frames(30);
    expect_no_drag_left();
    EXPECT_EQ(offset(c).x, 0);
    EXPECT_EQ(offset(c).y, 0);
    EXPECT_EQ(tops({c, a, b}), (std::vector<float>{20, 92, 164}));
    EXPECT_EQ(heights({c, a, b}), (std::vector<float>{72, 72, 72}));
    EXPECT_FLOAT_EQ(app.rect(c).left, kRightDockAt.x - 2);
    // The title bar kept the gesture's start and end to itself.
    EXPECT_EQ(root_drag_starts, 0);
    EXPECT_EQ(root_drag_ends, 0);
    EXPECT_GT(root_drags, 0);
}

// The dropped window glides home: at 60 frames per second its offset
// shrinks to 0.2729 of itself each frame, until it is exactly zero.
TEST_F(Interaction, DroppedWindowGlidesIntoItsSlot) {
    const Entity a = app.open("A", 60);
    app.open("B", 60);
    const Vec2 from = app.grip(a);
    app.grab_and_move(from, {from.x + 2, from.y}, 1);  // the drag starts 2 px off
    app.move({from.x + 82, from.y + 20});
    app.frames();
    const Vec2 held = offset(a);
    EXPECT_FLOAT_EQ(held.x, 80);
    EXPECT_FLOAT_EQ(held.y, 20);
    app.drop();
    std::vector<float> distance{std::hypot(held.x, held.y)};
    for (int i = 0; i < 8; ++i) {
        const Vec2 o = offset(a);
        distance.push_back(std::hypot(o.x, o.y));
        app.frames();
    }
    for (std::size_t i = 1; i < 5; ++i) EXPECT_NEAR(distance[i] / distance[i - 1], 0.2729, 1e-3) << i;
    EXPECT_EQ(distance.back(), 0);
    EXPECT_EQ(app.world().get<SnapToPlace>(a), nullptr);
    EXPECT_FLOAT_EQ(app.rect(a).top, kRightDockAt.y);
}

// A window carried over to the other dock: the target dock is highlighted
// while the pointer is over it, the start dock closes the gap, and the drop
// appends the window there with the next Index.
TEST_F(Interaction, WindowDraggedIntoTheOtherDockMovesThereLast) {
    const Entity a = app.open("A", 60), b = app.open("B", 60), c = app.open("C", 60);
    const Entity l = app.open("L", 200);  // no room on the right: the left dock
    ASSERT_EQ(app.world().get<engine::Parent>(l)->entity, app.left_dock);

    app.grab_and_move(app.grip(b), {100, 280}, 8);
    app.frames();
    EXPECT_EQ(app.world().resource<CurrentDockHover>()->dock, app.dock_id(app.left_dock));
    ASSERT_NE(app.world().get<ui::Outline>(app.left_dock), nullptr);
    EXPECT_FLOAT_EQ(app.world().get<ui::Outline>(app.left_dock)->width, 3);
    EXPECT_EQ(app.world().get<ui::Outline>(app.right_dock), nullptr);
    EXPECT_EQ(app.world().get<DraggingIntent>(b)->current_dock, app.dock_id(app.left_dock));
    EXPECT_FLOAT_EQ(app.rect(c).top, kRightDockAt.y + 72);  // the gap closed behind b

    app.drop();
    app.frames(30);
    const std::string left = std::to_string(app.dock_id(app.left_dock).value);
    const std::string right = std::to_string(app.dock_id(app.right_dock).value);
    EXPECT_EQ(app.crossings, (std::vector<std::string>{"over " + right, "left " + right, "over " + left}));
    EXPECT_EQ(app.outcomes, (std::vector<std::string>{"transfer " + id_text(b) + " → " + left}));
    EXPECT_EQ(app.windows_in(app.left_dock), (std::vector<Entity>{l, b}));
    EXPECT_EQ(app.windows_in(app.right_dock), (std::vector<Entity>{a, c}));
    EXPECT_EQ(app.world().get<UIWindow>(b)->dock_id, app.dock_id(app.left_dock));
    EXPECT_EQ(app.indices({l, b}), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(app.indices({a, c}), (std::vector<std::size_t>{0, 2}));  // left as they were
    EXPECT_EQ(app.world().get<ui::Outline>(app.left_dock), nullptr);
    expect_no_drag_left();
    EXPECT_EQ(tops({l, b}), (std::vector<float>{20, 232}));
    EXPECT_FLOAT_EQ(app.rect(b).left, kLeftDockAt.x - 2);
    EXPECT_EQ(tops({a, c}), (std::vector<float>{20, 92}));
}

// A drop over no dock puts everything back, whatever the preview showed on
// the way. Any button drags; this one is the right button.
TEST_F(Interaction, WindowDroppedOutsideEveryDockRollsBack) {
    const Entity a = app.open("A", 60), b = app.open("B", 60), c = app.open("C", 60);
    app.grab_and_move(app.grip(b), {app.grip(b).x, 250}, 4, MouseButton::Right);
    EXPECT_EQ(previews({a, c, b}), (std::vector<std::size_t>{0, 1, 2}));
    app.move({470, 345});
    app.frames(2);
    EXPECT_EQ(app.world().resource<CurrentDockHover>()->dock, std::nullopt);
    app.drop(MouseButton::Right);
    app.frames(30);

    EXPECT_EQ(app.outcomes.back(), "rollback " + std::to_string(app.dock_id(app.right_dock).value));
    EXPECT_EQ(app.indices({a, b, c}), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(app.windows_in(app.right_dock), (std::vector<Entity>{a, b, c}));
    expect_no_drag_left();
    EXPECT_EQ(tops({a, b, c}), (std::vector<float>{20, 92, 164}));
}

// A second button pressed on the floating window neither starts a second
// drag nor ends the first.
TEST_F(Interaction, ASecondButtonDuringADragLeavesTheDragAlone) {
    const Entity a = app.open("A", 60), b = app.open("B", 60);
    const Vec2 from = app.grip(a);
    app.grab_and_move(from, {from.x, from.y + 20}, 2);
    app.press(MouseButton::Right);
    app.frames();
    app.move({from.x, 200});
    app.frames();
    app.release(MouseButton::Right);
    app.frames();
    EXPECT_EQ(app.count<DraggingIntent>(), 1u);
    EXPECT_EQ(app.count<UIWindowPreview>(), 1u);
    EXPECT_TRUE(app.outcomes.empty());
    app.drop();
    app.frames(30);
    EXPECT_EQ(app.outcomes.size(), 1u);
    EXPECT_EQ(app.windows_in(app.right_dock), (std::vector<Entity>{b, a}));
    EXPECT_EQ(app.indices({b, a}), (std::vector<std::size_t>{0, 1}));
    expect_no_drag_left();
}

// A window closed by its opener while the player drags it: its slot and the
// preview go with it, the dock shows its committed order, and the next drag
// works with exactly one slot.
TEST_F(Interaction, WindowClosedWhileDraggedLeavesNoGapBehind) {
    const Entity a = app.open("A", 60), b = app.open("B", 60), c = app.open("C", 60);
    app.grab_and_move(app.grip(a), {app.grip(a).x, 150}, 4);
    ASSERT_EQ(previews({b, a, c}), (std::vector<std::size_t>{0, 1, 2}));
    app.world().trigger(CloseUIWindow{app.world().get<UIWindow>(a)->id});
    app.frames();
    app.drop();
    app.frames(2);
    EXPECT_FALSE(app.world().contains(a));
    expect_no_drag_left();
    EXPECT_EQ(app.children(app.right_dock), (std::vector<Entity>{b, c}));
    EXPECT_EQ(app.indices({b, c}), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(tops({b, c}), (std::vector<float>{20, 92}));

    app.grab_and_move(app.grip(c), {app.grip(c).x, 25}, 4);
    EXPECT_EQ(app.count<UIWindowPreview>(), 1u);
    app.drop();
    app.frames(30);
    EXPECT_EQ(app.children(app.right_dock), (std::vector<Entity>{c, b}));
    EXPECT_EQ(app.indices({c, b}), (std::vector<std::size_t>{0, 1}));
}

// Entering and leaving a dock is reported once each; a pointer exactly on a
// dock's edge is not over it.
TEST_F(Interaction, DockHoverIsStrictAndReportedOnceEachWay) {
    const std::string right = std::to_string(app.dock_id(app.right_dock).value);
    for (Vec2 p : {Vec2{kRightDockAt.x, 100}, Vec2{300, kRightDockAt.y}}) {
        app.move(p);
        app.frames();
        EXPECT_EQ(app.world().resource<CurrentDockHover>()->dock, std::nullopt) << p.x << "," << p.y;
    }
    for (Vec2 p : {Vec2{kRightDockAt.x + 0.5f, 100}, Vec2{300, 100}, Vec2{400, 300}}) {
        app.move(p);
        app.frames();
    }
    app.move({470, 100});
    app.frames(2);
    EXPECT_EQ(app.crossings, (std::vector<std::string>{"over " + right, "left " + right}));
    EXPECT_EQ(app.world().get<ui::Outline>(app.right_dock), nullptr);  // nothing dragged: no highlight
}

// The minimize button folds the window to its title bar at 1000 px/s and
// hides its content; pressing it again unfolds it in one frame.
TEST_F(Interaction, WindowFoldsAndUnfolds) {
    const Entity a = app.open("A", 60), b = app.open("B", 60), c = app.open("C", 60);
    int clicks_at_root = 0;
    app.world().observe_entity(b, [&](engine::Trigger<ui::Pointer<ui::Click>>) { ++clicks_at_root; });
    const Vec2 button = app.rect(app.child(app.title_bar(b), 1)).center();

    click(button);
    // 72 px at 1000 px/s: four steps of 16.7 px pass below 12 (5.3 px), and
    // the next frame sets exactly 12.
    std::vector<float> fold{72};
    for (int i = 0; i < 7; ++i) {
        fold.push_back(app.world().get<ui::Node>(b)->height.value);
        app.frames();
    }
    for (std::size_t i = 1; i <= 4; ++i) EXPECT_NEAR(fold[i - 1] - fold[i], 1000.0f / 60, 1e-3) << i;
    for (std::size_t i = 5; i < fold.size(); ++i) EXPECT_EQ(fold[i], 12) << i;
    ASSERT_NE(app.world().get<UIWindowMinimized>(b), nullptr);
    EXPECT_EQ(app.world().get<UIWindowMinimized>(b)->height, ui::Val::px(72));
    EXPECT_FALSE(app.world().get<ui::ComputedNode>(app.scroll_view(b))->visible);
    EXPECT_EQ(heights({a, b, c}), (std::vector<float>{72, 12, 72}));
    EXPECT_EQ(tops({a, b, c}), (std::vector<float>{20, 92, 104}));

    // A folded window takes no resize.
    const Rect handle = app.rect(app.resize_handle(b));
    app.grab_and_move({handle.left + 90, handle.top + 1}, {handle.left + 90, handle.top + 60}, 3);
    app.drop();
    EXPECT_EQ(app.world().get<ui::Node>(b)->height, ui::Val::px(12));

    click(button);
    EXPECT_EQ(app.world().get<ui::Node>(b)->height, ui::Val::px(72));
    app.frames();
    EXPECT_EQ(app.world().get<UIWindowMinimized>(b), nullptr);
    EXPECT_TRUE(app.world().get<ui::ComputedNode>(app.scroll_view(b))->visible);
    EXPECT_EQ(tops({a, b, c}), (std::vector<float>{20, 92, 164}));
    EXPECT_EQ(clicks_at_root, 0);  // the button kept its clicks
    EXPECT_EQ(app.count<DraggingIntent>(), 0u);
}

// A second press while the window is still folding unfolds it to the height
// it had at the first.
TEST_F(Interaction, MinimizeTwiceInQuickSuccessionRestoresTheFirstHeight) {
    const Entity a = app.open("A", 88);
    const Vec2 button = app.rect(app.child(app.title_bar(a), 1)).center();
    click(button);
    EXPECT_LT(app.world().get<ui::Node>(a)->height.value, 100);
    click(button);
    app.frames();
    EXPECT_EQ(app.world().get<ui::Node>(a)->height, ui::Val::px(100));
    EXPECT_EQ(app.world().get<UIWindowMinimized>(a), nullptr);
    EXPECT_EQ(app.world().get<MinimizeAnimation>(a), nullptr);
    EXPECT_EQ(app.rect(a).height, 100);
}

// A drag that starts on a title-bar button does not move the window.
TEST_F(Interaction, DragFromATitleBarButtonDoesNotMoveTheWindow) {
    const Entity a = app.open("A", 60);
    const Vec2 close = app.rect(app.child(app.title_bar(a), 2)).center();
    app.grab_and_move(close, {close.x - 100, close.y + 100}, 3);
    EXPECT_EQ(app.count<DraggingIntent>(), 0u);
    app.drop();
    app.frames(2);
    EXPECT_TRUE(app.world().contains(a));  // released away from the button: no click
    EXPECT_FLOAT_EQ(app.rect(a).top, kRightDockAt.y);
}

// Windows of 100, 50 and 100 px fill 250 of the dock's 300. Dragging the
// first one's handle down by 80 takes the 50 free pixels, then 18 from the
// window below (down to 32) and 12 from the next; dragging it back up
// shrinks only the first window.
TEST_F(Interaction, ResizingTakesFreeSpaceThenRoomFromTheWindowsBelow) {
    const Entity a = app.open("A", 88), b = app.open("B", 38), c = app.open("C", 88);
    ASSERT_EQ(heights({a, b, c}), (std::vector<float>{100, 50, 100}));
    const Vec2 edge{app.rect(a).left + 90, app.rect(a).bottom() - 1};  // on the bottom border

    app.move(edge);
    app.frames();
    EXPECT_EQ(app.world().resource<engine::window::PrimaryWindow>()->cursor_icon,
              engine::window::CursorIcon::RowResize);
    app.press();
    app.frames();
    for (int step = 1; step <= 8; ++step) {
        app.move({edge.x, edge.y + 10.0f * step});
        app.frames();
    }
    app.frames();
    EXPECT_EQ(heights({a, b, c}), (std::vector<float>{180, 32, 88}));
    EXPECT_EQ(tops({a, b, c}), (std::vector<float>{20, 200, 232}));

    app.move(edge);
    app.frames(2);
    app.drop();
    app.move({470, 345});
    app.frames(2);
    EXPECT_EQ(app.count<ResizeIntent>(), 0u);
    EXPECT_EQ(heights({a, b, c}), (std::vector<float>{100, 32, 88}));
    EXPECT_EQ(tops({a, b, c}), (std::vector<float>{20, 120, 152}));
    EXPECT_EQ(app.world().resource<engine::window::PrimaryWindow>()->cursor_icon,
              engine::window::CursorIcon::Default);
    EXPECT_EQ(app.count<DraggingIntent>(), 0u);
}

// While the player picks a target the crosshair belongs to that mode: the
// resize handle neither sets nor resets the cursor.
TEST_F(Interaction, TheResizeHandleLeavesTheCursorToTargeting) {
    const Entity a = app.open("A", 88);
    app.world().insert_resource(player::interaction::mode::InteractionMode{
        player::interaction::mode::Targeting{player::interaction::mode::PickObject{1}}});
    app.world().resource_mut<engine::window::PrimaryWindow>()->edit().cursor_icon = engine::window::CursorIcon::Crosshair;
    const Vec2 edge{app.rect(a).left + 90, app.rect(a).bottom() - 1};
    app.move(edge);
    app.frames();
    app.move({470, 345});
    app.frames();
    EXPECT_EQ(app.world().resource<engine::window::PrimaryWindow>()->cursor_icon,
              engine::window::CursorIcon::Crosshair);

    app.world().insert_resource(player::interaction::mode::InteractionMode{});
    app.move(edge);
    app.frames();
    EXPECT_EQ(app.world().resource<engine::window::PrimaryWindow>()->cursor_icon,
              engine::window::CursorIcon::RowResize);
}

// A window whose height is a percentage (here 30 % of the dock, 90 px)
// folds from the height it shows, unfolds to its percentage, and gives room
// to a growing window above it from that height.
TEST_F(Interaction, HeightsNotInPixelsFoldAndGiveRoomFromWhatTheyShow) {
    const Entity a = app.open("A", 60), b = app.open("B", 60), c = app.open("C", 60);
    app.world().get_mut<ui::Node>(b)->edit().height = ui::Val::percent(30);
    app.frames(2);
    ASSERT_EQ(heights({a, b, c}), (std::vector<float>{72, 90, 72}));

    const Vec2 button = app.rect(app.child(app.title_bar(b), 1)).center();
    click(button);
    const float first = app.world().get<ui::Node>(b)->height.value;
    EXPECT_NEAR(first, 90 - 1000.0f / 60, 1e-3);  // folding from 90, not from 0
    app.frames(10);
    EXPECT_EQ(app.rect(b).height, 12);
    click(button);
    app.frames();
    EXPECT_EQ(app.world().get<ui::Node>(b)->height, ui::Val::percent(30));
    EXPECT_EQ(app.rect(b).height, 90);

    // 72 + 90 + 72 = 234 of 300: growing a by 100 overflows by 34, which b
    // gives from its 90 (not from a height of 0).
    const Vec2 edge{app.rect(a).left + 90, app.rect(a).bottom() - 1};
    app.grab_and_move(edge, {edge.x, edge.y + 100}, 5);
    app.frames();
    EXPECT_EQ(app.world().get<ui::Node>(b)->height, ui::Val::px(56));
    EXPECT_EQ(heights({a, b, c}), (std::vector<float>{172, 56, 72}));
    app.drop();
}

// Content of 500 px in a view of 200: twenty notches towards the user stop
// at 300, one notch back gives 279, a touchpad's pixels count as they are,
// and a wheel over no window scrolls nothing.
TEST_F(Interaction, WheelScrollsTheHoveredWindowWithinItsContent) {
    const Entity log = app.open_tall("Log", 208, 500);
    const Entity area = app.scroll_area(log);
    ASSERT_FLOAT_EQ(app.rect(area).height, 200);
    auto scrolled = [&] { return app.world().get<ui::ScrollPosition>(area)->offset.y; };

    app.move(app.rect(area).center());
    for (int i = 0; i < 20; ++i) app.wheel(-1);
    app.frames();
    EXPECT_FLOAT_EQ(scrolled(), 300);
    app.wheel(1);
    app.frames();
    EXPECT_FLOAT_EQ(scrolled(), 279);
    app.wheel(-7, engine::platform::WheelUnit::Pixel);
    app.frames(2);
    EXPECT_FLOAT_EQ(scrolled(), 286);
    const Entity content = app.child(app.child(area, 0), 0);
    EXPECT_FLOAT_EQ(app.rect(content).top, app.rect(area).top - 286);

    app.move({470, 345});
    app.frames();
    app.wheel(5);
    app.frames(2);
    EXPECT_FLOAT_EQ(scrolled(), 286);

    // Content shorter than its view does not scroll either way.
    const Entity note = app.open_tall("Note", 108, 40);
    app.move(app.rect(app.scroll_area(note)).center());
    app.wheel(-3);
    app.frames();
    EXPECT_FLOAT_EQ(app.world().get<ui::ScrollPosition>(app.scroll_area(note))->offset.y, 0);
}

}  // namespace
}  // namespace window_test
