#pragma once
// Timers advanced by the caller with a frame's delta time.
//
// Durations across the engine are `engine::Seconds`, a std::chrono duration
// of double seconds: it converts implicitly from every std::chrono duration
// (milliseconds from the settings, nanoseconds from a steady clock), and its
// precision (about 15 significant digits) is ample for frame deltas and
// timer periods. Build one from a count with `engine::Seconds{0.25}` or from
// any chrono literal: `engine::Timer(200ms, TimerMode::Repeating)`.
#include <chrono>
#include <cstdint>

namespace engine {

using Seconds = std::chrono::duration<double>;

enum class TimerMode {
    Once,       // completes once, then stays finished until reset
    Repeating,  // completes every period; the excess carries into the next one
};

class Timer {
public:
    // A zero-length Once timer: it finishes on its first tick.
    Timer() = default;
    // Throws std::invalid_argument when `duration` is negative or not finite.
    Timer(Seconds duration, TimerMode mode);

    // Advances the timer by `delta` (a negative or non-finite delta counts as
    // zero) and works out the completions of this tick.
    //
    // Once: the tick on which the elapsed time reaches the duration completes
    // it (a zero-length timer on its first tick, whatever the delta); the
    // elapsed time then stays at the duration and later ticks complete nothing.
    //
    // Repeating: every whole period that fits in the elapsed time completes,
    // and the remainder carries over. A zero-length repeating timer completes
    // exactly once per tick (so it neither spins nor divides by zero).
    //
    // While paused, a tick advances nothing and completes nothing.
    void tick(Seconds delta);

    Seconds duration() const { return duration_; }
    TimerMode mode() const { return mode_; }
    Seconds elapsed() const { return elapsed_; }
    // The time left in the current period, never negative.
    Seconds remaining() const;
    // How far through the current period, from 0 to 1; a zero-length timer
    // reports 1.
    double fraction() const;

    // Once: whether it has completed (stays true until reset).
    // Repeating: whether it completed during the last tick.
    bool finished() const { return finished_; }
    // Whether it completed during the last tick.
    bool just_finished() const { return times_finished_this_tick_ > 0; }
    // How many periods completed during the last tick (a Once timer: 0 or 1).
    std::uint32_t times_finished_this_tick() const { return times_finished_this_tick_; }

    // Changes the period and keeps the elapsed time. Shortening below the
    // elapsed time completes on the next tick, with as many completions as
    // fit (Repeating) and the rest carried over. A Once timer that has already
    // finished stays finished. Throws std::invalid_argument like the
    // constructor.
    void set_duration(Seconds duration);

    // Back to the start of the first period, not finished; the duration,
    // the mode and the paused state are kept.
    void reset();

    void pause() { paused_ = true; }
    void unpause() { paused_ = false; }
    bool paused() const { return paused_; }

private:
    Seconds duration_{0.0};
    TimerMode mode_ = TimerMode::Once;
    Seconds elapsed_{0.0};
    std::uint32_t times_finished_this_tick_ = 0;
    bool finished_ = false;
    bool paused_ = false;
};

}  // namespace engine
