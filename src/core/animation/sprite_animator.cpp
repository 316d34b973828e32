/*
 * Steps a sprite through its group's phases on a repeating timer whose period is set anew for each
 * phase entered. The constructor settles on a starting phase, sets the timer and fills the layer
 * sprites; after that, tick waits for the timer to finish, then calls advance, skip_empty_phases
 * and update_sprites in that order. These steps share phase, loops, reversing and finished, and
 * random durations come from one generator per thread.
 */
#include "src/core/animation/sprite_animator.hpp"

#include "src/core/sprite/numbering.hpp"

#include <algorithm>
#include <limits>
#include <random>

namespace core::animation {

using sprite::Milliseconds;
using sprite::PhasesAnimation;
using sprite::SpriteAnimation;
using sprite::UniformAnimation;

namespace {

// A small, fast generator (wyrand); statistical quality is ample for picking
// phase durations and it costs a multiply per draw.
struct FastRng {
    using result_type = std::uint64_t;
    std::uint64_t state;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    // Each draw moves the state by a constant, wrapping at 64 bits, and folds the high and low
    // halves of a 128-bit product together.
    result_type operator()() {
        state += 0xa0761d6478bd642fULL;
        const unsigned __int128 product = static_cast<unsigned __int128>(state) * (state ^ 0xe7037ed1a0b428dbULL);
        return static_cast<std::uint64_t>(product >> 64) ^ static_cast<std::uint64_t>(product);
    }
};

FastRng& thread_rng() {
    thread_local FastRng rng{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()};
    return rng;
}

bool has_non_empty_phase(const SpriteAnimation& animation) {
    if (auto* u = std::get_if<UniformAnimation>(&animation)) return u->phase_count >= 1 && u->phase_duration.count() != 0;
    const auto& phases = std::get<PhasesAnimation>(animation).phases;
    return std::any_of(phases.begin(), phases.end(), [](const auto& p) { return p.shortest != 0 || p.longest != 0; });
}

engine::Seconds as_seconds(Milliseconds ms) { return std::chrono::duration_cast<engine::Seconds>(ms); }

// A zero period marks an animator that is not animated, except on a listed
// phase whose range was drawn as 0 ms: that phase lasts no time and ends at
// the next tick, else the sprite would stay on it for good.
bool stands_still(const SpriteAnimator& a) {
    if (a.timer.duration().count() != 0.0) return false;
    const auto& animation = a.group->animation;
    return !(animation && std::holds_alternative<PhasesAnimation>(*animation) && !is_empty_phase(animation, a.phase));
}

}  // namespace

void seed_thread_rng(std::uint64_t seed) { thread_rng().state = seed; }

bool is_empty_phase(const std::optional<SpriteAnimation>& animation, std::uint32_t phase) {
    if (!animation) return true;
    if (auto* u = std::get_if<UniformAnimation>(&*animation)) return u->phase_duration.count() == 0;
    const auto& phases = std::get<PhasesAnimation>(*animation).phases;
    return phase >= phases.size() || (phases[phase].shortest == 0 && phases[phase].longest == 0);
}

Milliseconds phase_duration(const std::optional<SpriteAnimation>& animation, std::uint32_t phase) {
    if (!animation) return Milliseconds{0};
    if (auto* u = std::get_if<UniformAnimation>(&*animation)) return u->phase_duration;
    const auto& phases = std::get<PhasesAnimation>(*animation).phases;
    if (phase >= phases.size()) return Milliseconds{0};
    const auto [shortest, longest] = phases[phase];
    // Also keeps the distribution's bounds in order: (300, 200) gives 300 without touching the
    // generator.
    if (longest <= shortest) return Milliseconds{shortest};
    std::uniform_int_distribution<std::uint32_t> pick(shortest, longest);
    return Milliseconds{pick(thread_rng())};
}

SpriteAnimator::SpriteAnimator(sprite::SharedSpriteGroup g, std::uint32_t x, std::uint32_t y, std::uint32_t z)
    : group(std::move(g)), pattern_x(x), pattern_y(y), pattern_z(z) {
    const auto& animation = group->animation;
    // Otherwise the timer keeps its zero period and tick leaves the animator on phase 0.
    if (animation && sprite::phase_count(animation) >= 1 && has_non_empty_phase(*animation)) {
        skip_empty_phases();
        timer = engine::Timer(as_seconds(phase_duration(animation, phase)), engine::TimerMode::Repeating);
    }
    update_sprites();
}

void SpriteAnimator::advance() {
    const auto& animation = group->animation;
    if (!animation) return;
    const std::uint32_t n = sprite::phase_count(animation);
    const sprite::LoopType& loop = sprite::loop_type(*animation);
    using Kind = sprite::LoopType::Kind;
    // With fewer than two phases there is nowhere to move, so only the pass count of a Counted
    // animation changes.
    if (n < 2) {
        if (loop.kind == Kind::Counted) {
            ++loops;
            finished = loops >= loop.loop_count;
        }
        return;
    }
    switch (loop.kind) {
        case Kind::Infinite:
            // Widened to 64 bits so the largest phase cannot wrap to 0 before the modulo; with n =
            // 3, phase 2 goes to 0.
            phase = static_cast<std::uint32_t>((std::uint64_t{phase} + 1) % n);
            break;
        case Kind::PingPong:
            // With n = 3 the phases run 0, 1, 2, 1, 0, 1: reversing flips on reaching an end, so
            // neither end plays twice in a row.
            if (reversing) {
                // A phase set from outside may already be 0; never wrap below it.
                phase = phase > 0 ? phase - 1 : 0;
                reversing = phase > 0;
            } else {
                // Never past the last phase, even from a phase set from outside.
                phase = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{phase} + 1, n - 1));
                reversing = phase >= n - 1;
            }
            break;
        case Kind::Counted:
            // With three phases and loop_count 2 the phases run 0, 1, 2, 0, 1, 2; the second end
            // raises loops to 2 and sets finished, leaving phase on 2.
            if (std::uint64_t{phase} + 1 < n) {
                ++phase;
            } else {
                ++loops;
                if (loops < loop.loop_count) {
                    phase = 0;
                } else {
                    finished = true;
                }
            }
            break;
    }
}

void SpriteAnimator::skip_empty_phases() {
    const auto& animation = group->animation;
    std::uint64_t budget = 2 * std::uint64_t{sprite::phase_count(animation)};
    // Two rounds also cover a full PingPong trip, 4 steps for 3 phases against a budget of 6. A
    // zero budget must skip the loop, as decrementing it would wrap.
    if (budget > 0) {
        while (!finished) {
            if (!is_empty_phase(animation, phase)) break;
            advance();
            if (--budget == 0) break;
        }
    }
    if (finished && is_empty_phase(animation, phase) && phase > 0) {
        if (animation && std::holds_alternative<PhasesAnimation>(*animation)) {
            // If phases 2 and 3 are empty and 1 is not, finishing on 3 walks back to 2 and settles
            // on 1; when every earlier phase is empty, phase becomes 0.
            std::uint32_t back = phase;
            while (back > 1 && is_empty_phase(animation, back - 1)) --back;
            phase = back - 1;
        } else {
            phase = 0;
        }
    }
}

void SpriteAnimator::update_sprites() {
    sprites.fill(0);
    // Capped so that a group with more layers cannot write past the array.
    const std::uint32_t layers = std::min<std::uint32_t>(group->layers, kMaxLayers);
    for (std::uint32_t l = 0; l < layers; ++l)
        sprites[l] = sprite::frame_sprite_id(*group, {phase, pattern_x, pattern_y, pattern_z, l});
}

bool SpriteAnimator::tick(engine::Seconds delta) {
    if (manual_phase || finished || stands_still(*this)) return false;
    timer.tick(delta);
    if (!timer.just_finished()) return false;
    advance();
    skip_empty_phases();
    // Drawn only after skipping, so the period belongs to the phase that will be shown.
    timer.set_duration(as_seconds(phase_duration(group->animation, phase)));
    update_sprites();
    return true;
}

}  // namespace core::animation
