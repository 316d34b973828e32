// The frame-time diagnostics fed by the app's frames.
#include "engine/diag/plugin.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FrameTimeDiagnosticsPlugin, RecordsEveryFrameAfterTheFirst) {
    engine::App app;
    // A fixed step replaces the measured clock, so the values below are exact.
    app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.02}});
    app.add_plugin(engine::diag::FrameTimeDiagnosticsPlugin{});
    for (int i = 0; i < 4; ++i) app.update();

    const auto& d = *app.world().resource<engine::diag::FrameTimeDiagnostics>();
    EXPECT_EQ(d.fps().history_length(), 120u);
    EXPECT_DOUBLE_EQ(d.fps().smoothing(), 2.0 / 121.0);
    // Four updates give three samples, since the first frame has no earlier one to measure from.
    ASSERT_EQ(d.frame_time().history().size(), 3u);
    EXPECT_DOUBLE_EQ(*d.frame_time().latest(), 0.02);
    // 1 / 0.02 = 50, and averaging equal samples leaves it there.
    EXPECT_DOUBLE_EQ(*d.fps().smoothed(), 50.0);
}

}  // namespace
