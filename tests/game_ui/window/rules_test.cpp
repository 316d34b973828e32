// The window system's rules as tables: id counters, dock choice, the drag
// position and its preview order, the snap ease, the fold step, the resize
// redistribution and the scroll clamp.
#include "src/game_ui/window/drag.hpp"
#include "src/shared/game_ui/window_ids.hpp"
#include "src/game_ui/window/minimize.hpp"
#include "src/game_ui/window/open.hpp"
#include "src/game_ui/window/order.hpp"
#include "src/game_ui/window/resize.hpp"
#include "src/game_ui/window/scroll.hpp"
#include "src/game_ui/window/snap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace game_ui::window;
using engine::Entity;
using engine::Vec2;

TEST(IdCounter, StartsAtOneAndTheEightBitCounterWrapsPastZero) {
    IdCounter<std::uint8_t> docks;
    std::vector<int> taken;
    for (int i = 0; i < 258; ++i) taken.push_back(docks.take());
    struct Case {
        int call;  // 1-based
        int value;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{255, 255}, Case{256, 0}, Case{257, 1}, Case{258, 2}})
        EXPECT_EQ(taken[c.call - 1], c.value) << "call " << c.call;

    IdCounter<std::uint64_t> windows;
    EXPECT_EQ(windows.take(), 1u);
    EXPECT_EQ(windows.take(), 2u);
}

TEST(IdCounter, ConcurrentTakersNeverShareAValue) {
    IdCounter<std::uint64_t> counter;
    std::vector<std::vector<std::uint64_t>> taken(4);
    std::vector<std::thread> threads;
    for (auto& list : taken)
        threads.emplace_back([&counter, &list] {
            for (int i = 0; i < 2000; ++i) list.push_back(counter.take());
        });
    for (auto& t : threads) t.join();
    std::set<std::uint64_t> all;
    for (const auto& list : taken) all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), 8000u);
    EXPECT_EQ(*all.begin(), 1u);
    EXPECT_EQ(*all.rbegin(), 8000u);
}

// The process-wide counters are never reset: a later session's window never
// reuses an earlier one's id, and dock ids run on modulo 256.
TEST(IdCounter, ProcessWideCountersKeepCounting) {
    const WindowId first = next_window_id();
    const WindowId second = next_window_id();
    EXPECT_GT(first.value, 0u);
    EXPECT_EQ(second.value, first.value + 1);
    DockId previous = next_dock_id();
    for (int i = 0; i < 300; ++i) {
        const DockId next = next_dock_id();
        EXPECT_EQ(next.value, static_cast<std::uint8_t>(previous.value + 1));
        previous = next;
    }
}

TEST(ChooseDock, FirstDockWithRoomElseTheFirstDock) {
    struct Case {
        std::vector<float> free;
        float needed;
        std::optional<std::size_t> want;
    };
    const Case cases[] = {
        {{106, 300}, 107, 1},  // 95 of content + 12 of title bar
        {{107, 300}, 107, 0},  // exactly enough
        {{10, 20}, 107, 0},    // nowhere: the first dock
        {{50, 200, 300}, 150, 1},
        {{-30, 300}, 107, 1},  // an overfull dock
        {{}, 107, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_dock(c.free, c.needed), c.want) << c.needed;
}

// Three (or one) windows of 72 px in preview order.
TEST(DragPosition, MovesUpPastMiddlesAndDownPastSlotBottoms) {
    struct Case {
        std::vector<float> heights;
        std::size_t current;
        float r;
        std::size_t want;
    };
    const std::vector<float> three{72, 72, 72};
    const Case cases[] = {
        {three, 0, -5, 0},    // above the dock's top
        {three, 0, 71.9f, 0}, // still inside its own slot
        {three, 0, 72, 1},    // exactly on the slot's bottom: not inside any more
        {three, 0, 150, 2},
        {three, 0, 1000, 2},  // below the last window
        {three, 2, 109, 2},   // below the middle of the window above
        {three, 2, 108, 2},   // exactly on that middle: no move (strictly less)
        {three, 2, 107.9f, 1},
        {three, 2, 35, 0},
        {three, 1, 50, 1},    // hysteresis: moved up only past the middle
        {three, 1, 35.9f, 0},
        {{72}, 0, 500, 0},    // the only window of its dock
        {{72}, 0, -500, 0},
        {{}, 0, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drag_position(c.r, c.heights, c.current), c.want) << "current " << c.current << " r " << c.r;
}

TEST(PreviewIndex, MovesTheDraggedPlaceAndShiftsThoseBetween) {
    auto apply = [](std::vector<std::size_t> values, std::size_t prev, std::size_t cur) {
        for (auto& v : values)
            if (auto next = preview_index_after(v, prev, cur)) v = *next;
        return values;
    };
    struct Case {
        std::vector<std::size_t> before;
        std::size_t prev, cur;
        std::vector<std::size_t> after;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 0, 2, {2, 0, 1, 3}},
        {{2, 0, 1, 3}, 2, 0, {0, 1, 2, 3}},  // and back
        {{0, 1, 2, 3}, 3, 1, {0, 2, 3, 1}},
        {{0, 1, 2, 3}, 1, 1, {0, 1, 2, 3}},  // the drag start: nothing moves
        {{0, 1, 2}, 2, 0, {1, 2, 0}},        // third of three to the top
    };
    for (const Case& c : cases) EXPECT_EQ(apply(c.before, c.prev, c.cur), c.after) << c.prev << "→" << c.cur;
    // Untouched values are not rewritten.
    EXPECT_EQ(preview_index_after(3, 0, 2), std::nullopt);
    EXPECT_EQ(preview_index_after(0, 3, 1), std::nullopt);
}

TEST(Snap, FactorPerFrameAtSeveralFrameTimes) {
    struct Case {
        float dt;
        float factor;
    };
    const Case cases[] = {{1.0f / 144, 0.6645f}, {1.0f / 60, 0.2729f}, {1.0f / 30, -0.2234f},
                          {0.025f, 0.0f},        {0.05f, -0.5488f},    {0.1f, -0.9036f}};
    for (const Case& c : cases) {
        const Vec2 next = snap_step({100, -50}, c.dt, std::exp(-kSnapDecay * c.dt));
        EXPECT_NEAR(next.x / 100, c.factor, 5e-5) << c.dt;
        EXPECT_NEAR(next.y / -50, c.factor, 5e-5) << c.dt;
    }
    // Exactly zero at a step of 0.025 s, not merely close.
    EXPECT_EQ(snap_step({100, 100}, 0.025f, std::exp(-kSnapDecay * 0.025f)).x, 0.0f);
}

TEST(Snap, ArrivalIsWithinHalfAPixelOnBothAxes) {
    struct Case {
        Vec2 offset;
        bool arrived;
    };
    for (const Case c : {Case{{0.4f, 0.6f}, false}, Case{{0.5f, -0.5f}, true}, Case{{0, 0}, true},
                         Case{{-0.51f, 0}, false}})
        EXPECT_EQ(snap_arrived(c.offset), c.arrived) << c.offset.x << "," << c.offset.y;

    // From 100 px at 60 frames per second: within reach after five frames.
    Vec2 offset{100, 0};
    int frames = 0;
    const float dt = 1.0f / 60;
    while (!snap_arrived(offset)) {
        offset = snap_step(offset, dt, std::exp(-kSnapDecay * dt));
        ++frames;
    }
    EXPECT_EQ(frames, 5);
}

TEST(Fold, ShrinksAtTheFoldSpeedAndSnapsToTheTarget) {
    struct Case {
        float current, target;
        FoldStep want;
    };
    const float dt = 1.0f / 60;
    const Case cases[] = {
        {162, 12, {162 - 1000 * dt, false}},
        {20, 12, {20 - 1000 * dt, false}},  // passes below the target …
        {3.3f, 12, {12, true}},             // … and the next frame sets it
        {12.4f, 12, {12, true}},            // within the tolerance
        {12, 162, {162, true}},             // unfolding reaches the height at once
    };
    for (const Case& c : cases) {
        const FoldStep step = fold_step(c.current, c.target, dt);
        EXPECT_FLOAT_EQ(step.height, c.want.height) << c.current;
        EXPECT_EQ(step.arrived, c.want.arrived) << c.current;
    }
    // A 162 px window is folded after about 0.15 s.
    float h = 162;
    int frames = 0;
    for (FoldStep s{h, false}; !s.arrived; ++frames) s = fold_step(s.height, 12, dt);
    EXPECT_EQ(frames, 10);
}

TEST(Resize, GrowsIntoFreeSpaceThenTakesFromTheWindowsBelowNearestFirst) {
    const Entity a{1, 0}, b{2, 0};
    struct Case {
        const char* what;
        float target, start, dock, others;
        std::vector<WindowBelow> below;
        std::optional<float> own;
        std::vector<std::pair<Entity, float>> below_after;
    };
    const Case cases[] = {
        {"fits in the free space", 120, 100, 300, 150, {{a, 1, 50, 50}, {b, 2, 100, 100}}, 120, {}},
        {"below 32: ignored", 31, 100, 300, 150, {{a, 1, 50, 50}, {b, 2, 100, 100}}, std::nullopt, {}},
        // The window below has 50 px and gives 18; the next gives the rest.
        {"nearest gives first", 180, 100, 300, 150, {{b, 2, 100, 100}, {a, 1, 50, 50}}, 180, {{a, 32}, {b, 88}}},
        {"more than all can give", 400, 100, 300, 150, {{a, 1, 50, 50}, {b, 2, 100, 100}}, 236, {{a, 32}, {b, 32}}},
        {"a window already under 32 gives nothing", 190, 100, 300, 130, {{a, 1, 30, 30}, {b, 2, 100, 100}}, 190,
         {{b, 80}}},
        // A window with a percent or automatic height gives from what it shows.
        {"height not in pixels", 180, 100, 300, 150, {{a, 1, 150, 150}}, 180, {{a, 120}}},
        {"last window fills the dock", 150, 80, 300, 200, {}, 100, {}},
        {"last window, dock already full", 150, 100, 300, 200, {}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto plan = plan_resize(c.target, c.start, c.dock, c.others, c.below);
        ASSERT_EQ(plan.has_value(), c.own.has_value()) << c.what;
        if (!plan) continue;
        EXPECT_FLOAT_EQ(plan->own, *c.own) << c.what;
        EXPECT_EQ(plan->below, c.below_after) << c.what;
    }
}

TEST(Scroll, WheelLinesAndPixelsClampedToTheContent) {
    using engine::platform::WheelUnit;
    EXPECT_FLOAT_EQ(wheel_scroll({WheelUnit::Line, 0, -1}), 21);  // towards the user: down the list
    EXPECT_FLOAT_EQ(wheel_scroll({WheelUnit::Line, 0, 2}), -42);
    EXPECT_FLOAT_EQ(wheel_scroll({WheelUnit::Pixel, 0, -7}), 7);

    struct Case {
        float current, delta, max, want;
    };
    const Case cases[] = {
        {0, 21, 300, 21},   {290, 21, 300, 300}, {300, -21, 300, 279},
        {10, -21, 300, 0},  {0, -21, 300, 0},    {0, 21, 0, 0},  // content shorter than the view
        {0, 7, 300, 7},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(scroll_clamped(c.current, c.delta, c.max), c.want) << c.current;
    float y = 0;
    for (int notch = 0; notch < 20; ++notch) y = scroll_clamped(y, 21, 300);
    EXPECT_FLOAT_EQ(y, 300);
    EXPECT_FLOAT_EQ(scroll_clamped(y, -21, 300), 279);
}

}  // namespace
