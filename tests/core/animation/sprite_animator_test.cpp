// Sprite animators: the phase sequence of every loop type, empty-phase
// skipping, random phase durations and the layer sprites.
#include "src/core/animation/sprite_animator.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using core::animation::SpriteAnimator;
using core::sprite::LoopType;
using core::sprite::Milliseconds;
using core::sprite::PhaseRange;
using core::sprite::PhasesAnimation;
using core::sprite::SpriteAnimation;
using core::sprite::SpriteGroup;
using core::sprite::UniformAnimation;

// One pattern position and one layer, so sprite id = 100 + phase.
core::sprite::SharedSpriteGroup group_with(std::optional<SpriteAnimation> animation, std::uint32_t phases = 8) {
    // The default of eight ids is more than any animation below has phases, so a valid phase finds
    // its sprite whatever case is built.
    auto g = std::make_shared<SpriteGroup>();
    g->pattern_x = g->pattern_y = g->pattern_z = g->layers = 1;
    for (std::uint32_t i = 0; i < phases; ++i) g->sprite_ids.push_back(100 + i);
    g->animation = std::move(animation);
    return g;
}

// The default of 100 ms equals the tick used by the sequence cases, so one tick is exactly one
// phase.
SpriteAnimation uniform(std::uint32_t n, LoopType loop, std::uint64_t ms = 100) {
    return UniformAnimation{n, Milliseconds{ms}, loop};
}

SpriteAnimation phases(std::vector<PhaseRange> list, LoopType loop) { return PhasesAnimation{std::move(list), loop}; }

struct SequenceCase {
    std::string name;
    SpriteAnimation animation;
    std::vector<std::uint32_t> phases;  // the start phase, then the phase after each 100 ms tick
    bool finished_at_end;
};

class AnimationSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(AnimationSequence, PhasesPerLoopType) {
    const auto& c = GetParam();
    // The last three arguments pick the pattern position. The group has a single one, so 0, 0, 0
    // is the only choice.
    SpriteAnimator a(group_with(c.animation), 0, 0, 0);
    std::vector<std::uint32_t> seen{a.phase};
    // Starts at 1 because the first expected phase is read before any tick. A list of seven phases
    // therefore means six ticks.
    for (std::size_t i = 1; i < c.phases.size(); ++i) {
        a.tick(100ms);
        seen.push_back(a.phase);
        // The layer sprites must be refreshed by the same tick that moves the phase, or the drawn
        // sprite would lag behind it.
        EXPECT_EQ(a.sprites[0], 100 + a.phase);
    }
    EXPECT_EQ(seen, c.phases);
    EXPECT_EQ(a.finished, c.finished_at_end);
}

// In counted_two_passes five ticks reach the end of the second pass (0, 1, 2, 0, 1, 2). The sixth
// has no pass left, so it sets finished and holds phase 2, as do the ticks after it. In
// skips_empty_phases phase 0 lasts no time, so the animator already starts on phase 1 and, finding
// no other phase to go to, stays there. In the last case the step after phase 1 would land on an
// empty phase, so the animator finishes on phase 1 instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationSequence,
    testing::Values(
        SequenceCase{"infinite", uniform(3, LoopType::infinite()), {0, 1, 2, 0, 1, 2, 0}, false},
        SequenceCase{"pingpong_three", uniform(3, LoopType::ping_pong()), {0, 1, 2, 1, 0, 1, 2, 1}, false},
        SequenceCase{"pingpong_two", uniform(2, LoopType::ping_pong()), {0, 1, 0, 1, 0}, false},
        SequenceCase{"pingpong_one_never_moves", uniform(1, LoopType::ping_pong()), {0, 0, 0}, false},
        SequenceCase{"counted_two_passes", uniform(3, LoopType::counted(2)), {0, 1, 2, 0, 1, 2, 2, 2, 2}, true},
        SequenceCase{"counted_single_phase_three_passes", uniform(1, LoopType::counted(3)), {0, 0, 0, 0}, true},
        SequenceCase{"skips_empty_phases",
                     phases({{0, 0}, {100, 100}, {0, 0}}, LoopType::infinite()), {1, 1, 1, 1}, false},
        SequenceCase{"phase_outside_list_is_empty",
                     phases({{100, 100}, {0, 0}, {100, 100}}, LoopType::infinite()), {0, 2, 0, 2}, false},
        SequenceCase{"counted_ending_on_empty_phase_falls_back",
                     phases({{100, 100}, {100, 100}, {0, 0}}, LoopType::counted(1)), {0, 1, 1, 1}, true}),
    [](const auto& info) { return info.param.name; });

// With one phase the phase number can't show progress, so the passes are read from loops. The
// third tick returns true although the phase stays 0, because reaching the end is itself a change.
TEST(SpriteAnimator, CountedSingleCompletionsCountPasses) {
    SpriteAnimator a(group_with(uniform(1, LoopType::counted(3))), 0, 0, 0);
    a.tick(100ms);
    a.tick(100ms);
    EXPECT_FALSE(a.finished);
    EXPECT_EQ(a.loops, 2u);
    EXPECT_TRUE(a.tick(100ms));
    EXPECT_TRUE(a.finished);
    EXPECT_FALSE(a.tick(100ms)) << "a finished animator is skipped";
}

struct StillCase {
    std::string name;
    std::optional<SpriteAnimation> animation;
};

class NotAnimated : public testing::TestWithParam<StillCase> {};

// A timer period of exactly zero is how an animator with nothing to play is recognised. Even ticks
// of a whole second must then report no change.
TEST_P(NotAnimated, StaysOnPhaseZeroWithAZeroPeriod) {
    SpriteAnimator a(group_with(GetParam().animation), 0, 0, 0);
    EXPECT_EQ(a.phase, 0u);
    EXPECT_EQ(a.sprites[0], 100u);
    EXPECT_EQ(a.timer.duration().count(), 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(a.tick(1s));
    EXPECT_EQ(a.phase, 0u);
}

// There are several ways to have nothing to play: no animation at all, a uniform period of 0 ms, a
// uniform animation without phases, a list whose phases are all empty, and an empty list. The loop
// type differs between them and must not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotAnimated,
    testing::Values(StillCase{"no_animation", std::nullopt},
                    StillCase{"uniform_zero_duration", uniform(4, LoopType::infinite(), 0)},
                    StillCase{"uniform_no_phases", uniform(0, LoopType::infinite())},
                    StillCase{"phases_all_zero", phases({{0, 0}, {0, 0}}, LoopType::ping_pong())},
                    StillCase{"phases_empty_list", phases({}, LoopType::counted(2))}),
    [](const auto& info) { return info.param.name; });

TEST(SpriteAnimator, LongFrameAdvancesOnePhaseAndCarriesTheRemainder) {
    SpriteAnimator a(group_with(uniform(4, LoopType::infinite())), 0, 0, 0);
    // 350 ms holds three full periods, but one tick moves at most one phase. The other full
    // periods are dropped and only 350 mod 100 = 50 ms stays on the timer.
    EXPECT_TRUE(a.tick(350ms));
    EXPECT_EQ(a.phase, 1u);
    EXPECT_FALSE(a.tick(40ms)) << "50 ms were carried over, 90 ms is not yet a period";
    // 50 + 40 + 20 = 110 ms, which passes the 100 ms period and ends phase 1.
    EXPECT_TRUE(a.tick(20ms));
    EXPECT_EQ(a.phase, 2u);
}

TEST(SpriteAnimator, TimerAloneIsNoChange) {
    SpriteAnimator a(group_with(uniform(2, LoopType::infinite())), 0, 0, 0);
    EXPECT_FALSE(a.tick(99ms));
    EXPECT_EQ(a.phase, 0u);
}

// The timer must not run either: with elapsed still at 0 after a full second, no stored time can
// cause a jump once the phase is handed back.
TEST(SpriteAnimator, ManualPhaseIsLeftAlone) {
    SpriteAnimator a(group_with(uniform(3, LoopType::infinite())), 0, 0, 0);
    a.manual_phase = true;
    EXPECT_FALSE(a.tick(1s));
    EXPECT_EQ(a.phase, 0u);
    EXPECT_EQ(a.timer.elapsed().count(), 0.0);
}

TEST(SpriteAnimator, PingPongFromAnOutsidePhaseStaysInRange) {
    SpriteAnimator a(group_with(uniform(3, LoopType::ping_pong())), 0, 0, 0);
    a.phase = 7;  // set by another system beyond the group's phases
    // Phase 7 of a three-phase animation is brought back to the last valid phase, 2, instead of
    // being counted on from.
    a.advance();
    EXPECT_EQ(a.phase, 2u);
    a.phase = 0;
    // Going backwards from phase 0 would wrap the unsigned phase round to a huge number. The step
    // turns the direction instead and stays on 0.
    a.reversing = true;
    a.advance();
    EXPECT_EQ(a.phase, 0u);
    EXPECT_FALSE(a.reversing);
}

// A range written the wrong way round, {300, 100}, gives its first value, and an index past the
// list gives 0 ms, the same as an empty phase.
TEST(PhaseDuration, FixedAndRandomRanges) {
    core::animation::seed_thread_rng(42);
    std::optional<SpriteAnimation> list = phases({{300, 100}, {100, 300}, {50, 50}}, LoopType::infinite());
    EXPECT_EQ(core::animation::phase_duration(list, 0), Milliseconds{300});
    EXPECT_EQ(core::animation::phase_duration(list, 2), Milliseconds{50});
    EXPECT_EQ(core::animation::phase_duration(list, 3), Milliseconds{0});
    std::set<std::uint64_t> drawn;
    // The range 100 to 300 includes both ends and has 201 values. 200 even draws would give about
    // 127 different ones, so the bound of 50 below leaves wide room for chance.
    for (int i = 0; i < 200; ++i) {
        auto d = core::animation::phase_duration(list, 1).count();
        EXPECT_GE(d, 100u);
        EXPECT_LE(d, 300u);
        drawn.insert(d);
    }
    EXPECT_GT(drawn.size(), 50u) << "durations are drawn anew each time";
    EXPECT_TRUE(drawn.contains(100) || drawn.contains(300) || drawn.size() > 150);
}

TEST(PhaseDuration, SeedMakesTheSequenceReproducible) {
    // With a million possible values, two runs of eight draws won't match by luck, so equality
    // shows that the seed decides them.
    std::optional<SpriteAnimation> list = phases({{0, 1000000}}, LoopType::infinite());
    auto draw = [&] {
        std::vector<std::uint64_t> v;
        for (int i = 0; i < 8; ++i) v.push_back(core::animation::phase_duration(list, 0).count());
        return v;
    };
    core::animation::seed_thread_rng(7);
    auto first = draw();
    // The first run moved the generator on, so it has to be seeded again before the second run can
    // repeat it.
    core::animation::seed_thread_rng(7);
    EXPECT_EQ(draw(), first);
}

TEST(SpriteAnimator, RandomPhaseIsRedrawnOnEachEntry) {
    core::animation::seed_thread_rng(3);
    SpriteAnimator a(group_with(phases({{100, 100}, {1000, 5000}}, LoopType::infinite())), 0, 0, 0);
    std::set<double> periods;
    for (int i = 0; i < 20; ++i) {
        // Ticking by exactly the time left ends each phase whatever length was drawn. Twenty ticks
        // from phase 0 enter phase 1 ten times.
        a.tick(a.timer.remaining());
        if (a.phase == 1) periods.insert(a.timer.duration().count());
    }
    EXPECT_GT(periods.size(), 3u);
}

// A phase of (0, 1) ms draws 0 about every other time it is entered. That
// draw ends the phase at the next tick like any other period; it must not
// leave a zero period behind that reads as "not animated" and freezes the
// sprite for good.
TEST(SpriteAnimator, PhaseDrawnAsZeroMillisecondsEndsAtTheNextTick) {
    // The first list has the random phase at the start, where the constructor draws its length;
    // the second has it where a tick enters it.
    for (const auto& list : {std::vector<PhaseRange>{{0, 1}, {100, 100}}, std::vector<PhaseRange>{{100, 100}, {0, 1}}}) {
        for (std::uint64_t seed = 0; seed < 64; ++seed) {
            core::animation::seed_thread_rng(seed);
            SpriteAnimator a(group_with(phases(list, LoopType::infinite())), 0, 0, 0);
            for (int i = 0; i < 20; ++i) {
                const std::uint32_t before = a.phase;
                // 100 ms is at least as long as any period possible here (0, 1 or 100 ms), so each
                // tick has to end the current phase.
                ASSERT_TRUE(a.tick(100ms)) << "seed " << seed << ", tick " << i << ", on phase " << before
                                           << " with period " << a.timer.duration().count();
                EXPECT_EQ(a.phase, 1 - before);
                EXPECT_EQ(a.sprites[0], 100 + a.phase);
            }
        }
    }
}

TEST(SpriteAnimator, FillsAtMostSixLayerSprites) {
    auto g = std::make_shared<SpriteGroup>();
    g->pattern_x = 2;
    g->pattern_y = g->pattern_z = 1;
    g->layers = 8;
    for (std::uint32_t i = 0; i < 16; ++i) g->sprite_ids.push_back(i);
    // Pattern x = 1 skips the eight layers of x = 0, so the ids start at 8. Layers beyond the
    // sixth, ids 14 and 15, are left out.
    SpriteAnimator a(g, 1, 0, 0);
    EXPECT_EQ(a.sprites, (std::array<std::uint32_t, 6>{8, 9, 10, 11, 12, 13}));

    // The animator shares this group, so the change reaches it at the next update_sprites. The
    // offset becomes 1 * 2 = 2, and the slots no layer fills must go back to 0 rather than keep
    // their old ids.
    g->layers = 2;
    a.update_sprites();
    EXPECT_EQ(a.sprites, (std::array<std::uint32_t, 6>{2, 3, 0, 0, 0, 0}));

    g->layers = 0;
    a.update_sprites();
    EXPECT_EQ(a.sprites, (std::array<std::uint32_t, 6>{}));
}

}  // namespace
