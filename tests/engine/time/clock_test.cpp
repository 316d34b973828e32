/*
 * Runs apps whose frame delta is fixed in advance, so the clock readings and step counts do not
 * depend on how long a frame really takes. Each test sets the delta first, then checks after whole
 * app.update() calls.
 */
#include "engine/app/app.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {
// An app whose clocks advance by exactly `delta` per frame.
struct ClockApp : App {
    explicit ClockApp(double delta) { insert_resource(TimeUpdateStrategy{Seconds{delta}}); }
};
}  // namespace

TEST(Clocks, GameAndRealTimeAdvanceByTheFrameDelta) {
    ClockApp app(0.02);
    for (int i = 0; i < 5; ++i) app.update();
    const auto& time = *app.world().resource<Time>();
    EXPECT_DOUBLE_EQ(time.delta_secs(), 0.02);
    EXPECT_NEAR(time.elapsed_secs(), 0.1, 1e-12);
    EXPECT_NEAR(app.world().resource<RealTime>()->elapsed.count(), 0.1, 1e-12);
}

TEST(FixedUpdate, StepsAt64HzWithAnAccumulatorAndFixedTime) {
    ClockApp app(0.05);  // 3.2 steps per frame
    int steps = 0;
    double seen_delta = 0;
    std::vector<int> per_frame;
    app.add_systems(FixedUpdate, [&](Res<Time> t) {
        ++steps;
        seen_delta = t->delta_secs();
    });
    // Runs after FixedUpdate in the same frame, so the running totals 3.2, 6.4, 9.6, 12.8 and 16
    // are seen rounded down. Time shows the frame delta here but 1/64 in a fixed step.
    app.add_systems(Update, [&](Res<Time> t) {
        per_frame.push_back(steps);
        EXPECT_DOUBLE_EQ(t->delta_secs(), 0.05);
    });
    for (int i = 0; i < 5; ++i) app.update();
    EXPECT_EQ(per_frame, (std::vector<int>{3, 6, 9, 12, 16}));  // 0.25 s = 16 steps
    EXPECT_DOUBLE_EQ(seen_delta, 1.0 / 64.0);
}

TEST(FixedUpdate, AStallIsCappedInsteadOfFloodingSteps) {
    ClockApp app(10.0);
    int steps = 0;
    app.add_systems(FixedUpdate, [&]() { ++steps; });
    app.update();
    EXPECT_EQ(steps, 16);  // 0.25 s at most per frame
    // Only the fixed steps are capped; uncapped, 10 s would mean 640.
    EXPECT_DOUBLE_EQ(app.world().resource<RealTime>()->delta_secs(), 10.0);
}

