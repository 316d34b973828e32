/*
 * Pins down how a timer counts completed periods and what elapsed time it keeps, in one-shot and
 * repeating mode. Two tables feed parameterised tests: one replays a sequence of ticks on a single
 * timer, the other changes the period between two ticks. Single tests then cover pausing, reset,
 * saturation and rejected durations. Completions appear only in tick(), so a new period takes
 * effect at the tick after set_duration().
 */
#include "engine/time/timer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Seconds;
using engine::Timer;
using engine::TimerMode;
using namespace std::chrono_literals;

// One tick and what the timer must report right after it.
struct Step {
    double delta;
    std::uint32_t times;
    bool finished;
    double elapsed;
};

struct TickCase {
    // Becomes part of the generated test's name, so it must be unique in its table and use letters
    // and digits.
    std::string name;
    double duration;
    TimerMode mode;
    std::vector<Step> steps;
};

class TimerTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(TimerTicks, ReportsCompletionsAndElapsedAfterEachTick) {
    const auto& c = GetParam();
    Timer timer(Seconds{c.duration}, c.mode);
    // One timer runs through all steps, so a row builds on what earlier rows left: with period
    // 0.25, a tick of 1.125 gives 4 completions and 0.125 over, then 0.625 makes 0.75, which is 3
    // more.
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const auto& s = c.steps[i];
        timer.tick(Seconds{s.delta});
        SCOPED_TRACE("tick " + std::to_string(i));
        EXPECT_EQ(timer.times_finished_this_tick(), s.times);
        EXPECT_EQ(timer.just_finished(), s.times > 0);
        // A repeating timer reports this only for a tick that completed a period; a one-shot timer
        // keeps it from then on.
        EXPECT_EQ(timer.finished(), s.finished);
        EXPECT_NEAR(timer.elapsed().count(), s.elapsed, 1e-9);
    }
}

// In the 0.1 row, 0.3 / 0.1 comes out just below 3 in doubles, so two periods count and almost a
// whole one remains. Counting three and also keeping 0.1 would invent a period.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TimerTicks,
    ::testing::Values(
        TickCase{"OnceCompletesWhenReachedAndStaysFinished", 1.0, TimerMode::Once,
                 {{0.5, 0, false, 0.5}, {0.5, 1, true, 1.0}, {0.5, 0, true, 1.0}, {3.0, 0, true, 1.0}}},
        TickCase{"OnceOvershootClampsToDuration", 1.0, TimerMode::Once, {{2.5, 1, true, 1.0}}},
        TickCase{"ZeroLengthOnceFinishesOnFirstTickEvenWithoutTime", 0.0, TimerMode::Once,
                 {{0.0, 1, true, 0.0}, {0.0, 0, true, 0.0}, {1.0, 0, true, 0.0}}},
        TickCase{"RepeatingCarriesTheRemainder", 1.0, TimerMode::Repeating,
                 {{0.75, 0, false, 0.75}, {0.5, 1, true, 0.25}, {0.5, 0, false, 0.75}, {0.25, 1, true, 0.0}}},
        TickCase{"RepeatingLongTickCompletesSeveralTimes", 0.25, TimerMode::Repeating,
                 {{1.125, 4, true, 0.125}, {0.0, 0, false, 0.125}, {0.625, 3, true, 0.0}}},
        // 0.1 is not exact in binary; the count and the remainder must agree.
        TickCase{"RepeatingInexactPeriodCountsEachPeriodOnce", 0.1, TimerMode::Repeating,
                 {{0.3, 2, true, 0.1}, {0.0, 0, false, 0.1}, {0.05, 1, true, 0.05}}},
        TickCase{"ZeroLengthRepeatingCompletesOncePerTick", 0.0, TimerMode::Repeating,
                 {{0.0, 1, true, 0.0}, {5.0, 1, true, 0.0}}},
        TickCase{"NegativeOrNonFiniteDeltaCountsAsZero", 1.0, TimerMode::Repeating,
                 {{0.5, 0, false, 0.5},
                  {-3.0, 0, false, 0.5},
                  {std::numeric_limits<double>::quiet_NaN(), 0, false, 0.5},
                  {std::numeric_limits<double>::infinity(), 0, false, 0.5}}}),
    [](const auto& info) { return info.param.name; });

// A repeating timer's period changed between two ticks keeps its elapsed time.
struct PeriodChange {
    std::string name;
    // Here before must stay below period, so that the first tick completes nothing and the checks
    // between the ticks hold.
    double period, before, new_period, after;
    std::uint32_t times;
    double elapsed;
};

class TimerPeriodChange : public ::testing::TestWithParam<PeriodChange> {};

TEST_P(TimerPeriodChange, CarriesTheElapsedTimeIntoTheNewPeriod) {
    const auto& c = GetParam();
    Timer timer(Seconds{c.period}, TimerMode::Repeating);
    timer.tick(Seconds{c.before});
    timer.set_duration(Seconds{c.new_period});
    EXPECT_EQ(timer.elapsed(), Seconds{c.before});  // nothing happens until the next tick
    EXPECT_FALSE(timer.just_finished());
    timer.tick(Seconds{c.after});
    // With 0.9 s elapsed, a new period of 0.2 fits 4 times and leaves 0.1, even though the second
    // tick adds no time.
    EXPECT_EQ(timer.times_finished_this_tick(), c.times);
    EXPECT_NEAR(timer.elapsed().count(), c.elapsed, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerPeriodChange,
    ::testing::Values(PeriodChange{"ShortenedBelowElapsedCompletesWhatFits", 1.0, 0.9, 0.2, 0.0, 4, 0.1},
                      PeriodChange{"LengthenedStretchesTheCurrentPeriod", 1.0, 0.75, 2.0, 1.5, 1, 0.25},
                      PeriodChange{"LengthenedNotYetReached", 1.0, 0.75, 2.0, 1.0, 0, 1.75}),
    [](const auto& info) { return info.param.name; });

TEST(Timer, ShorteningAOnceTimerBelowElapsedFinishesOnTheNextTick) {
    Timer timer(1s, TimerMode::Once);
    timer.tick(Seconds{0.6});
    timer.set_duration(Seconds{0.5});
    // A tick without time is enough, because the 0.6 s already elapsed exceeds the new 0.5.
    timer.tick(Seconds{0.0});
    EXPECT_TRUE(timer.just_finished());
    EXPECT_TRUE(timer.finished());
    EXPECT_EQ(timer.remaining(), Seconds{0.0});
}

TEST(Timer, FinishedOnceTimerStaysFinishedWhenLengthened) {
    Timer timer(1s, TimerMode::Once);
    timer.tick(1s);
    // Must not reopen the timer: 1 s out of 5 would otherwise read as 4 s remaining and a fraction
    // of 0.2.
    timer.set_duration(5s);
    timer.tick(1s);
    EXPECT_TRUE(timer.finished());
    EXPECT_FALSE(timer.just_finished());
    EXPECT_EQ(timer.remaining(), Seconds{0.0});
    EXPECT_EQ(timer.fraction(), 1.0);
}

TEST(Timer, PausedTicksAdvanceAndCompleteNothing) {
    Timer timer(1s, TimerMode::Repeating);
    timer.tick(Seconds{0.5});
    timer.pause();
    // If counted, this would complete five periods; the half second after unpausing completes just
    // one, from the kept 0.5.
    timer.tick(5s);
    EXPECT_FALSE(timer.just_finished());
    EXPECT_EQ(timer.elapsed(), Seconds{0.5});
    timer.unpause();
    timer.tick(Seconds{0.5});
    EXPECT_EQ(timer.times_finished_this_tick(), 1u);
}

TEST(Timer, ResetRestartsTheFirstPeriod) {
    Timer timer(1s, TimerMode::Once);
    // Runs past the end, so that reset() has a finished state to clear.
    timer.tick(2s);
    timer.reset();
    EXPECT_FALSE(timer.finished());
    EXPECT_FALSE(timer.just_finished());
    EXPECT_EQ(timer.elapsed(), Seconds{0.0});
    timer.tick(Seconds{0.5});
    EXPECT_FALSE(timer.finished());
    timer.tick(Seconds{0.5});
    EXPECT_TRUE(timer.just_finished());
}

TEST(Timer, RemainingAndFraction) {
    Timer timer(200ms, TimerMode::Repeating);
    timer.tick(50ms);
    EXPECT_NEAR(timer.remaining().count(), 0.15, 1e-12);
    EXPECT_NEAR(timer.fraction(), 0.25, 1e-12);
    // A zero period counts as full, where a plain division would be 0 / 0.
    EXPECT_EQ(Timer(0s, TimerMode::Repeating).fraction(), 1.0);
}

TEST(Timer, HugeTickOnATinyPeriodSaturatesTheCount) {
    Timer timer(Seconds{1e-12}, TimerMode::Repeating);
    // About 1e18 periods fit into this tick, far more than 32 bits hold, yet the elapsed time must
    // still end below the period.
    timer.tick(Seconds{1e6});
    EXPECT_EQ(timer.times_finished_this_tick(), std::numeric_limits<std::uint32_t>::max());
    EXPECT_LT(timer.elapsed(), timer.duration());
}

TEST(Timer, RejectsNegativeOrNonFiniteDurations) {
    EXPECT_THROW(Timer(Seconds{-1.0}, TimerMode::Once), std::invalid_argument);
    EXPECT_THROW(Timer(Seconds{std::nan("")}, TimerMode::Repeating), std::invalid_argument);
    Timer timer(1s, TimerMode::Repeating);
    // The throw must leave the old duration in place, which the next line checks.
    EXPECT_THROW(timer.set_duration(Seconds{-0.5}), std::invalid_argument);
    EXPECT_EQ(timer.duration(), Seconds{1.0});
}

}  // namespace
