/*
 * Runs whole app frames over small node trees and checks what layout writes back: sizes, centres,
 * visibility, stack order and scroll offsets. A test spawns nodes, links them with add_child,
 * calls app.update() and then reads ComputedNode and UiGlobalTransform, which stay as they were
 * until that update. The fixture starts at scale factor 2, so styles are in logical pixels while
 * the expected sizes and centres are physical, twice as large. Edits made in place are followed by
 * mark_changed, so that change detection sees them.
 */
#include "engine/ui/node.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/ui_layout.hpp"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

// The window is 400 × 300 logical pixels, 800 × 600 physical. The accessors dereference without a
// check, so the entity must be a node that still exists.
struct UiApp : ::testing::Test {
    UiApp() {
        app.add_plugin(UiLayoutPlugin{});
        app.insert_resource(UiViewport{{400, 300}, 2.0f});
    }
    World& w() { return app.world(); }
    const ComputedNode& computed(Entity e) { return *w().get<ComputedNode>(e); }
    Vec2 center(Entity e) { return w().get<UiGlobalTransform>(e)->center; }
    // All of the window's width, half its height.
    static Node window_wide_half_high() {
        Node n;
        n.width = Val::percent(100);
        n.height = Val::percent(50);
        return n;
    }
    static Node sized(float width, float height) {
        Node n;
        n.width = Val::px(width);
        n.height = Val::px(height);
        return n;
    }
    App app;
};

TEST_F(UiApp, RootAndChildrenLaidOutInPhysicalPixels) {
    Node row = sized(200, 50);
    row.padding = Sides::all(Val::px(5));
    Entity root = w().spawn(row);
    Node grow;
    grow.flex_grow = 1;
    Entity a = w().spawn(sized(30, 10));
    Entity b = w().spawn(grow);
    add_child(w(), root, a);
    add_child(w(), root, b);
    app.update();

    // Everything doubles: the root is 400 × 100 with 10 of padding on each side. The growing child
    // takes what is left, 400 − 20 − 60 = 320 wide, and stretches to 100 − 20 = 80 high. It starts
    // at 10 + 60 = 70, so its centre is at 70 + 160 = 230.
    EXPECT_EQ(computed(root).size, (Vec2{400, 100}));
    EXPECT_FLOAT_EQ(computed(root).inverse_scale_factor, 0.5f);
    EXPECT_EQ(computed(a).size, (Vec2{60, 20}));
    EXPECT_EQ(computed(b).size, (Vec2{400 - 20 - 60, 80}));
    EXPECT_EQ(center(a), (Vec2{10 + 30, 10 + 10}));
    EXPECT_EQ(center(b), (Vec2{70 + 160, 10 + 40}));
    EXPECT_EQ(computed(b).logical_size(), (Vec2{160, 40}));
}

TEST_F(UiApp, ResultsChangeOnlyWhenLayoutDoes) {
    Entity root = w().spawn(sized(100, 100));
    Entity left = w().spawn(sized(10, 10));
    Entity right = w().spawn(sized(10, 10));
    add_child(w(), root, left);
    add_child(w(), root, right);
    std::vector<Entity> changed;
    // Running in Last, the system sees what layout wrote in the same frame. It clears the list
    // first, so the list describes one frame only.
    app.add_systems(Last, [&](Query<Entity, Changed<ComputedNode>> q) {
        changed.clear();
        for (Entity e : q) changed.push_back(e);
    });
    app.update();
    EXPECT_EQ(changed.size(), 3u);

    const auto computed_before = w().resource<UiLayoutState>()->tree.stats().roots_computed;
    app.update();
    EXPECT_TRUE(changed.empty());
    // An empty list alone would also fit a layout that ran and gave equal results; the unchanged
    // counter shows that no root was computed again.
    EXPECT_EQ(w().resource<UiLayoutState>()->tree.stats().roots_computed, computed_before);

    w().get_mut<Node>(left)->edit().width = Val::px(20);
    w().mark_changed<Node>(left);
    app.update();
    // The right sibling moved over; the root's own box did not change.
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_EQ(computed(left).size.x, 40);
    // The left box is now 20 × 2 = 40 wide, and half of the right one adds 10.
    EXPECT_EQ(center(right).x, 40 + 10);
}

TEST_F(UiApp, HierarchyEditsAndDespawnReachTheLayout) {
    Node column = sized(100, 100);
    column.flex_direction = FlexDirection::Column;
    Entity root = w().spawn(column);
    Entity first = w().spawn(sized(10, 10));
    Entity second = w().spawn(sized(10, 10));
    add_child(w(), root, first);
    add_child(w(), root, second);
    app.update();
    EXPECT_EQ(center(second).y, 20 + 10);

    w().despawn(first);
    app.update();
    EXPECT_EQ(center(second).y, 10);
    // The layout's own node table must drop the despawned entity too, leaving the root and the
    // second box.
    EXPECT_EQ(w().resource<UiLayoutState>()->nodes.size(), 2u);

    // Detached, the node becomes a root placed at the window's corner.
    Node moved = sized(10, 10);
    moved.left = Val::px(50);
    w().insert(second, moved);
    remove_parent(w(), second);
    app.update();
    // The left offset of 50 becomes 100 physical, plus half the box's width of 20.
    EXPECT_EQ(center(second), (Vec2{110, 10}));
}

TEST_F(UiApp, WindowScaleFactorAndInterfaceZoom) {
    Entity root = w().spawn(window_wide_half_high());
    app.update();
    // 100% of 400 and 50% of 300, each times 2.
    EXPECT_EQ(computed(root).size, (Vec2{800, 300}));

    w().insert_resource(UiViewport{{400, 300}, 1.0f});
    // The zoom multiplies the window's factor: 1 × 2 = 2, hence the inverse of 0.5 below.
    // Percentages still resolve against the same 400 × 300 physical window.
    w().insert_resource(UiScale{2.0f});
    app.update();
    // The zoom does not change the window's size in physical pixels.
    EXPECT_EQ(computed(root).size, (Vec2{400, 150}));
    EXPECT_FLOAT_EQ(computed(root).inverse_scale_factor, 0.5f);
}

TEST_F(UiApp, TransformOffsetAndScaleCarryToTheSubtree) {
    Node box = sized(100, 100);
    box.justify_content = JustifyContent::Center;
    box.align_items = AlignItems::Center;
    Entity root = w().spawn(box, UiTransform{{10, 0}, {2, 2}});
    Entity child = w().spawn(sized(10, 10), UiTransform{{0, 5}, {1, 1}});
    add_child(w(), root, child);
    app.update();
    // Layout puts the centre at (100, 100); the translation of 10 logical pixels adds 20. The
    // child is centred in the root, so it shares this point before its own offset.
    EXPECT_EQ(center(root), (Vec2{120, 100}));
    EXPECT_EQ(w().get<UiGlobalTransform>(root)->scale, (Vec2{2, 2}));
    // Scaled about the root's centre: 2 × (its own 10 logical px offset).
    EXPECT_EQ(center(child), (Vec2{120, 100 + 2 * 10}));
    EXPECT_EQ(computed(child).size, (Vec2{20, 20}));  // layout itself is untouched
}

TEST_F(UiApp, StackOrderFollowsGlobalZThenZIndexThenTreeOrder) {
    Entity back = w().spawn(sized(10, 10));
    Entity front = w().spawn(sized(10, 10), ZIndex{1});
    Entity a = w().spawn(sized(1, 1), ZIndex{2});
    Entity b = w().spawn(sized(1, 1));
    Entity lifted = w().spawn(sized(1, 1), GlobalZIndex{5});
    Entity lifted_child = w().spawn(sized(1, 1));
    add_child(w(), back, a);
    add_child(w(), back, b);
    add_child(w(), back, lifted);
    add_child(w(), lifted, lifted_child);
    app.update();
    // ZIndex compares siblings only: a, with 2, rises above b but stays below front, which has
    // just 1, because its parent back is below front. GlobalZIndex takes lifted out of back's
    // group to the end, and its child goes with it.
    EXPECT_EQ(ui_stack_order(w()), (std::vector<Entity>{back, b, a, front, lifted, lifted_child}));
}

TEST_F(UiApp, DisplayNoneHidesTheSubtree) {
    Node hidden = sized(10, 10);
    hidden.display = Display::None;
    Entity root = w().spawn(hidden);
    Entity child = w().spawn(sized(5, 5));
    add_child(w(), root, child);
    app.update();
    EXPECT_FALSE(computed(root).visible);
    EXPECT_FALSE(computed(child).visible);
    EXPECT_EQ(computed(child).size, (Vec2{0, 0}));
}

TEST_F(UiApp, VisibilityHidesASubtreeThatKeepsItsPlace) {
    Entity root = w().spawn(sized(100, 20));
    Entity hidden = w().spawn(sized(30, 10), Visibility::Hidden);
    Entity after = w().spawn(sized(30, 10));
    add_child(w(), root, hidden);
    add_child(w(), root, after);
    Entity inner = w().spawn(sized(5, 5));
    // An explicit Visible overrides the hidden parent, while inner, which has no setting of its
    // own, follows it.
    Entity shown_anyway = w().spawn(sized(5, 5), Visibility::Visible);
    Entity lifted = w().spawn(sized(5, 5), GlobalZIndex{3});
    for (Entity e : {inner, shown_anyway, lifted}) add_child(w(), hidden, e);
    app.update();
    EXPECT_FALSE(computed(hidden).visible);
    EXPECT_FALSE(computed(inner).visible);
    EXPECT_FALSE(computed(lifted).visible);  // lifted out of the order, not out of its parent's visibility
    EXPECT_TRUE(computed(shown_anyway).visible);
    EXPECT_TRUE(computed(after).visible);
    EXPECT_EQ(computed(hidden).size, (Vec2{60, 20}));
    EXPECT_EQ(center(after).x, 60 + 30);  // the hidden node still takes its room

    // Only the parent is edited; the descendants that inherit from it have to be worked out again.
    w().get_mut<Visibility>(hidden)->edit() = Visibility::Inherited;
    w().mark_changed<Visibility>(hidden);
    app.update();
    EXPECT_TRUE(computed(hidden).visible);
    EXPECT_TRUE(computed(inner).visible);
    EXPECT_TRUE(computed(lifted).visible);
}

TEST_F(UiApp, ViewportWithoutAScaleFactorKeepsTheLastLayout) {
    Entity root = w().spawn(window_wide_half_high());
    app.update();
    ASSERT_EQ(computed(root).size, (Vec2{800, 300}));
    // A window not described yet has no scale factor: nothing is laid out
    // (no division by it) until it has one.
    app.insert_resource(UiViewport{{0, 0}, 0.0f});
    app.update();
    EXPECT_EQ(computed(root).size, (Vec2{800, 300}));
    // With a usable factor again, the size follows the new window: 100% and 50% of 100 at scale 1.
    app.insert_resource(UiViewport{{100, 100}, 1.0f});
    app.update();
    EXPECT_EQ(computed(root).size, (Vec2{100, 50}));
}

TEST_F(UiApp, MeasuredContentAndScrollClamping) {
    Node text_node;
    int calls = 0;
    Entity root = w().spawn(sized(50, 20));
    Node scroller = sized(50, 20);
    scroller.overflow = Overflow::both(OverflowAxis::Scroll);
    scroller.flex_direction = FlexDirection::Column;
    // The content is 60 high in a box of 20, so at most 40 can be scrolled; the requested 500 is
    // far beyond that.
    w().insert(root, scroller, ScrollPosition{{0, 500}});
    Entity text = w().spawn(text_node, ContentSize{[&](const layout::MeasureInput&) {
                                             ++calls;
                                             return layout::Size{30, 60};
                                         },
                                         0});
    add_child(w(), root, text);
    app.update();
    EXPECT_EQ(computed(text).size.y, 120);
    EXPECT_EQ(computed(root).scroll_position, (Vec2{0, 40}));  // 60 − 20 logical
    // The scroll offset is logical, but the centre is physical: half of 120, less 40 × 2.
    EXPECT_EQ(center(text).y, 60 - 80);
    const int after_first = calls;
    EXPECT_GT(after_first, 0);
    app.update();
    // With nothing changed, the measure function is not called again.
    EXPECT_EQ(calls, after_first);

    w().get_mut<ContentSize>(text)->edit().measure = [](const layout::MeasureInput&) { return layout::Size{30, 10}; };
    // The revision goes up along with the new measure, to announce that the content is different.
    w().get_mut<ContentSize>(text)->edit().revision++;
    w().mark_changed<ContentSize>(text);
    app.update();
    EXPECT_EQ(computed(text).size.y, 20);
    // Content 10 high fits in the box of 20, so there is nothing left to scroll and the offset is
    // clamped to zero.
    EXPECT_EQ(computed(root).scroll_position, (Vec2{0, 0}));
}

}  // namespace
}  // namespace engine::ui
