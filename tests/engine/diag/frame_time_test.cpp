/*
 * Checks the frame-time series and the frame-rate series derived from it, using hand-fed durations
 * instead of a clock. Each add_frame call stores the duration and, where it can be formed, its
 * inverse as the rate. A series keeps a bounded history and an exponential average that the first
 * sample seeds and later ones pull by a fixed factor.
 */
#include "engine/diag/frame_time.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using engine::Seconds;
using engine::diag::Diagnostic;
using engine::diag::FrameTimeDiagnostics;

// 2 / (n + 1) for a history of n = 120 samples.
constexpr double factor = 2.0 / 121.0;

TEST(FrameTimeDiagnostics, StartsWithoutValuesAndFindsItsSeriesByPath) {
    FrameTimeDiagnostics diagnostics;
    ASSERT_NE(diagnostics.get("fps"), nullptr);
    // Compares addresses: the lookup must return the series itself, not a copy.
    EXPECT_EQ(diagnostics.get("fps"), &diagnostics.fps());
    EXPECT_EQ(diagnostics.get("frame_time"), &diagnostics.frame_time());
    EXPECT_EQ(diagnostics.get("frames"), nullptr);
    EXPECT_TRUE(diagnostics.fps().history().empty());
    EXPECT_EQ(diagnostics.fps().latest(), std::nullopt);
    EXPECT_EQ(diagnostics.fps().smoothed(), std::nullopt);
    EXPECT_EQ(diagnostics.fps().history_length(), 120u);
    EXPECT_DOUBLE_EQ(diagnostics.fps().smoothing(), factor);
    EXPECT_DOUBLE_EQ(diagnostics.frame_time().smoothing(), factor);
}

TEST(FrameTimeDiagnostics, FirstFrameSeedsTheAverageAndLaterFramesMoveIt) {
    FrameTimeDiagnostics diagnostics;
    diagnostics.add_frame(Seconds{0.02});
    EXPECT_DOUBLE_EQ(*diagnostics.fps().latest(), 50.0);
    EXPECT_DOUBLE_EQ(*diagnostics.fps().smoothed(), 50.0);
    EXPECT_DOUBLE_EQ(*diagnostics.frame_time().smoothed(), 0.02);

    diagnostics.add_frame(Seconds{0.01});
    EXPECT_DOUBLE_EQ(*diagnostics.fps().latest(), 100.0);
    // The average moves by factor times the distance to the new sample: 50 + 0.0165 x (100 - 50),
    // about 50.83.
    EXPECT_DOUBLE_EQ(*diagnostics.fps().smoothed(), 50.0 + factor * 50.0);
    EXPECT_DOUBLE_EQ(*diagnostics.frame_time().smoothed(), 0.02 - factor * 0.01);

    diagnostics.add_frame(Seconds{0.04});
    // The same step in its weighted form, with 1 / 0.04 = 25 as the sample; the result is about
    // 50.40.
    const double expected = (50.0 + factor * 50.0) * (1 - factor) + factor * 25.0;
    EXPECT_DOUBLE_EQ(*diagnostics.fps().smoothed(), expected);
}

TEST(FrameTimeDiagnostics, HistoryKeepsTheLatest120FramesOldestFirst) {
    FrameTimeDiagnostics diagnostics;
    for (int i = 1; i <= 130; ++i) diagnostics.add_frame(Seconds{i * 0.001});
    const auto& history = diagnostics.frame_time().history();
    ASSERT_EQ(history.size(), 120u);
    // Of the samples 0.001 to 0.130 the first ten have been pushed out, so the oldest left is
    // 0.011.
    EXPECT_DOUBLE_EQ(history.front(), 0.011);
    EXPECT_DOUBLE_EQ(history.back(), 0.130);
    EXPECT_EQ(diagnostics.fps().history().size(), 120u);
    EXPECT_DOUBLE_EQ(*diagnostics.fps().latest(), 1.0 / 0.130);
}

TEST(FrameTimeDiagnostics, ZeroLengthFrameHasNoFrameRateAndBadFramesAreIgnored) {
    FrameTimeDiagnostics diagnostics;
    diagnostics.add_frame(Seconds{0.0});
    EXPECT_EQ(diagnostics.frame_time().history().size(), 1u);
    // The duration 0 is a valid sample, but 1 / 0 is not a rate, so the two histories can differ
    // in length.
    EXPECT_TRUE(diagnostics.fps().history().empty());
    EXPECT_EQ(diagnostics.fps().smoothed(), std::nullopt);

    diagnostics.add_frame(Seconds{-0.5});
    // One NaN in the average would make every later average NaN as well, so it has to be stopped
    // before it is added.
    diagnostics.add_frame(Seconds{std::numeric_limits<double>::quiet_NaN()});
    diagnostics.add_frame(Seconds{std::numeric_limits<double>::infinity()});
    EXPECT_EQ(diagnostics.frame_time().history().size(), 1u);
    EXPECT_TRUE(diagnostics.fps().history().empty());
}

TEST(Diagnostic, ClearForgetsTheAverageSoTheNextSampleSeedsIt) {
    Diagnostic series(4, 0.5);
    series.add(10.0);
    series.add(20.0);
    // 10 + 0.5 x (20 - 10) = 15.
    EXPECT_DOUBLE_EQ(*series.smoothed(), 15.0);
    series.clear();
    EXPECT_EQ(series.smoothed(), std::nullopt);
    series.add(40.0);
    // Had the old average survived, this would be 15 + 0.5 x (40 - 15) = 27.5.
    EXPECT_DOUBLE_EQ(*series.smoothed(), 40.0);
}

TEST(Diagnostic, RejectsAnEmptyHistoryOrAFactorOutsideZeroToOne) {
    EXPECT_THROW(Diagnostic(0, 0.5), std::invalid_argument);
    EXPECT_THROW(Diagnostic(4, 0.0), std::invalid_argument);
    EXPECT_THROW(Diagnostic(4, 1.5), std::invalid_argument);
    // NaN compares false with everything, so a test for "too small or too large" alone would let
    // it through.
    EXPECT_THROW(Diagnostic(4, std::nan("")), std::invalid_argument);
    EXPECT_THROW(FrameTimeDiagnostics(0), std::invalid_argument);
}

}  // namespace
