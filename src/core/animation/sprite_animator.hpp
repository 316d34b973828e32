#pragma once
// The per-entity animation clock of a sprite: walks through the phases of its
// group's animation by the group's loop type and keeps the sprite id of each
// drawn layer for the current phase and pattern position.
#include "engine/time/timer.hpp"
#include "src/shared/core/sprite_group.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace core::animation {

// Reseeds this thread's generator behind the random phase durations. Each
// thread seeds itself once from the system's entropy on first use; tests seed
// explicitly to get a reproducible sequence.
void seed_thread_rng(std::uint64_t seed);

// Whether a phase lasts no time at all (and is therefore skipped): every phase
// of an absent animation, every phase of a zero-duration Uniform animation,
// and a Phases entry outside the list or of (0, 0).
bool is_empty_phase(const std::optional<sprite::SpriteAnimation>& animation, std::uint32_t phase);

// The duration of a phase, drawn anew each time the phase is entered: zero for
// an absent animation or a phase outside the list, the fixed duration of a
// Uniform animation, and for Phases the shortest when the longest does not
// exceed it, else a whole number of milliseconds uniformly from shortest to
// longest inclusive.
sprite::Milliseconds phase_duration(const std::optional<sprite::SpriteAnimation>& animation, std::uint32_t phase);

inline constexpr std::size_t kMaxLayers = 6;

struct SpriteAnimator {
    sprite::SharedSpriteGroup group;
    // Its period is the current phase's duration; a zero period means the
    // animator is not animated and the tick leaves it alone, unless the
    // current phase is a listed range drawn as 0 ms, which ends at the next
    // tick.
    engine::Timer timer{engine::Seconds{0.0}, engine::TimerMode::Repeating};
    std::array<std::uint32_t, kMaxLayers> sprites{};  // layers beyond the group's stay 0
    std::uint32_t phase = 0;
    std::uint32_t pattern_x = 0;
    std::uint32_t pattern_y = 0;
    std::uint32_t pattern_z = 0;
    std::uint32_t loops = 0;      // completed passes of a Counted animation
    bool reversing = false;       // a PingPong animation walking backwards
    bool finished = false;        // a Counted animation has played all its passes
    bool manual_phase = false;    // another system drives phase and pattern

    // Starts on phase 0, or on the first non-empty phase after it; animated
    // only when the group has at least one phase that lasts some time.
    SpriteAnimator(sprite::SharedSpriteGroup group, std::uint32_t x, std::uint32_t y, std::uint32_t z);

    // One step to the next phase by the loop type.
    void advance();
    // Advances past phases that last no time, with a budget of two rounds so a
    // fully empty animation cannot spin; a finished animation left on an empty
    // phase falls back to its last non-empty one.
    void skip_empty_phases();
    // Recomputes the layer sprites for the current phase and pattern.
    void update_sprites();

    // Runs the clock by one frame's delta. At most one phase is advanced per
    // call, however long the frame; returns whether the phase moved on (the
    // caller marks the animator changed only then).
    bool tick(engine::Seconds delta);
};

}  // namespace core::animation
