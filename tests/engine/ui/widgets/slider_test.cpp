#include "engine/input/button_input.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine::ui {
namespace {

using input::MouseButton;

TEST(SliderValue, Table) {
    struct Case {
        Slider s;
        float ratio;
        float want;
    };
    const Case cases[] = {
        {{0, 0, 10, 0, -1, TrackClick::Snap}, 0.25f, 2.5f},
        {{0, 1, 12, 1, 0, TrackClick::Snap}, 0.5f, 7.0f},   // 6.5 onto the step grid from the start
        {{0, 1, 12, 1, 0, TrackClick::Snap}, 2.0f, 12.0f},  // clamped
        {{0, 1, 12, 1, 0, TrackClick::Snap}, -1.0f, 1.0f},
        {{0, 0, 1, 0, 2, TrackClick::Snap}, 1.0f / 3, 0.33f},
        {{0, 10, 0, 0, -1, TrackClick::Snap}, 0.25f, 7.5f},  // a reversed range
        {{0, 0, 1, 0, -1, TrackClick::Snap}, NAN, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.s.value_at(c.ratio), c.want) << c.ratio;
    Slider empty_range;
    empty_range.value = 5;
    empty_range.end = 0;
    EXPECT_FLOAT_EQ(empty_range.ratio(), 0.0f);
}

// A 110 × 10 slider at (0, 0) with a 10-wide thumb: the thumb's centre
// travels from x = 5 to x = 105.
struct SliderApp : ::testing::Test {
    SliderApp() {
        app.add_plugin(UiPlugin{});
        app.insert_resource(UiViewport{{400, 400}, 2.0f});
        Node track;
        track.width = Val::px(110);
        track.height = Val::px(10);
        slider = w().spawn(track, Slider{50, 0, 100, 10, 0, TrackClick::Snap});
        Node thumb_node;
        thumb_node.position_type = PositionType::Absolute;
        thumb_node.width = Val::px(10);
        thumb_node.height = Val::percent(100);
        thumb = w().spawn(thumb_node, SliderThumb{});
        add_child(w(), slider, thumb);
        w().observe_entity(slider, [this](Trigger<SliderValueChange> t) {
            EXPECT_EQ(t->source, slider);
            reported.push_back(t->value);
        });
        app.update();
    }
    World& w() { return app.world(); }
    void frame(Vec2 pos, std::optional<bool> press = {}) {
        auto& buttons = w().resource_mut<input::ButtonInput<MouseButton>>()->edit();
        buttons.clear();
        if (press) *press ? buttons.press(MouseButton::Left) : buttons.release(MouseButton::Left);
        w().resource_mut<UiPointerInput>()->edit().position = pos;
        app.update();
    }
    App app;
    Entity slider, thumb;
    std::vector<float> reported;
};

TEST_F(SliderApp, TrackPressSnapsAndTheValueIsLeftToTheProgram) {
    frame({80, 5}, true);  // ratio 0.75
    frame({80, 5}, false);
    EXPECT_EQ(reported, (std::vector<float>{80}));
    EXPECT_FLOAT_EQ(w().get<Slider>(slider)->value, 50);
}

TEST_F(SliderApp, TrackPressStepsTowardsThePointer) {
    w().get_mut<Slider>(slider)->edit().track_click = TrackClick::Step;
    frame({100, 5}, true);
    frame({100, 5}, false);
    frame({20, 5}, true);
    EXPECT_EQ(reported, (std::vector<float>{60, 40}));
}

TEST_F(SliderApp, ThumbDragReportsEachNewValue) {
    frame({5, 5}, true);  // on the thumb at the left end: no report
    frame({30, 5});
    frame({31, 5});  // same step
    frame({300, 5});
    EXPECT_EQ(reported, (std::vector<float>{30, 30, 100}));

    w().get_mut<Slider>(slider)->edit().track_click = TrackClick::None;
    reported.clear();
    frame({300, 5}, false);
    frame({60, 5}, true);  // on the track: ignored
    frame({70, 5});
    EXPECT_TRUE(reported.empty());
}

// A 50-high scroll node holding 200 of content, with a 50-high scrollbar.
struct ScrollbarApp : ::testing::Test {
    ScrollbarApp() {
        app.add_plugin(UiPlugin{});
        app.insert_resource(UiViewport{{400, 400}, 1.0f});
        Node row;
        Entity root = w().spawn(row);
        Node view;
        view.width = Val::px(100);
        view.height = Val::px(50);
        view.flex_direction = FlexDirection::Column;
        view.overflow = Overflow{OverflowAxis::Visible, OverflowAxis::Scroll};
        target = w().spawn(view);
        Node tall;
        tall.height = Val::px(200);
        tall.flex_shrink = 0;
        add_child(w(), target, w().spawn(tall));
        Node bar_node;
        bar_node.width = Val::px(10);
        bar_node.height = Val::px(50);
        bar = w().spawn(bar_node, Scrollbar{target, 20});
        Node thumb_node;
        thumb_node.width = Val::percent(100);
        thumb = w().spawn(thumb_node, ScrollbarThumb{});
        add_child(w(), bar, thumb);
        add_child(w(), root, target);
        add_child(w(), root, bar);
        for (int i = 0; i < 2; ++i) app.update();
    }
    World& w() { return app.world(); }
    void at(Vec2 p, std::optional<bool> press) {
        auto& buttons = w().resource_mut<input::ButtonInput<MouseButton>>()->edit();
        buttons.clear();
        if (press) *press ? buttons.press(MouseButton::Left) : buttons.release(MouseButton::Left);
        w().resource_mut<UiPointerInput>()->edit().position = p;
        app.update();
    }
    float thumb_top() { return w().get<Node>(thumb)->top.value; }
    float thumb_height() { return w().get<Node>(thumb)->height.value; }
    App app;
    Entity target, bar, thumb;
};

TEST_F(ScrollbarApp, ThumbKeepsItsMinimumAndFollowsTheScroll) {
    EXPECT_FLOAT_EQ(thumb_height(), 20);  // 50 × 50/200 = 12.5, below the minimum
    EXPECT_FLOAT_EQ(thumb_top(), 0);
    w().insert(target, ScrollPosition{{0, 75}});
    app.update();
    app.update();
    EXPECT_FLOAT_EQ(thumb_top(), 15);  // (50 − 20) × 75/150
}

TEST_F(ScrollbarApp, DraggingTheThumbScrollsTheTarget) {
    at({105, 5}, true);
    at({105, 15}, {});  // 10 of 30 thumb travel = 50 of 150 scroll
    ASSERT_NE(w().get<ScrollPosition>(target), nullptr);
    EXPECT_FLOAT_EQ(w().get<ScrollPosition>(target)->offset.y, 50);
    at({105, 500}, {});
    EXPECT_FLOAT_EQ(w().get<ScrollPosition>(target)->offset.y, 150);
    app.update();
    EXPECT_FLOAT_EQ(w().get<ComputedNode>(target)->scroll_position.y, 150);
}

// A bar with borders: the thumb travels its content box, so a drag moves
// the scroll in proportion to that travel, not to the bar's outer height.
TEST_F(ScrollbarApp, ThumbDragFollowsTheTravelInsideTheBarsBorders) {
    Node& bar_node = w().get_mut<Node>(bar)->edit();
    bar_node.height = Val::px(60);
    bar_node.border = Sides::axes(Val::px(0), Val::px(5));  // 50 of track, as before
    w().mark_changed<Node>(bar);
    app.update();
    app.update();
    at({105, 10}, true);
    at({105, 20}, {});  // 10 of 30 thumb travel = 50 of 150 scroll
    ASSERT_NE(w().get<ScrollPosition>(target), nullptr);
    EXPECT_FLOAT_EQ(w().get<ScrollPosition>(target)->offset.y, 50);
    app.update();
    EXPECT_FLOAT_EQ(thumb_top(), 10);  // the thumb followed the pointer exactly
}

// The pointer moves in window pixels; an interface zoomed by UiScale is
// laid out in pixels that many times larger. The thumb keeps under the
// pointer all the same.
TEST_F(ScrollbarApp, ThumbDragFollowsThePointerInAZoomedInterface) {
    w().insert_resource(UiScale{2});
    app.update();
    app.update();
    at({210, 10}, true);  // the bar is 100 window pixels high, its thumb 40
    at({210, 30}, {});    // 20 window pixels = 10 of 30 thumb travel = 50 of 150 scroll
    ASSERT_NE(w().get<ScrollPosition>(target), nullptr);
    EXPECT_FLOAT_EQ(w().get<ScrollPosition>(target)->offset.y, 50);
    app.update();
    EXPECT_FLOAT_EQ(thumb_top(), 10);
}

}  // namespace
}  // namespace engine::ui
