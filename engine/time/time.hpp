#pragma once
// The clocks, as resources the app updates at the start of every frame.
//
//   Time      game time: the frame's delta (capped at `max_delta` so a stall
//             does not flood the fixed update) and the elapsed total. Inside
//             FixedUpdate it reads as the fixed clock (delta = one step).
//   RealTime  wall-clock time, uncapped: for work tied to real seconds.
//   FixedTime the fixed-rate clock: 64 steps per second of game time, with
//             the accumulator of time not yet stepped.
//   TimeUpdateStrategy  insert with a `manual` delta to drive every clock by
//             exactly that much per frame (tests, replays).
#include "engine/time/timer.hpp"

#include <optional>

namespace engine {

struct Time {
    Seconds delta{0.0};
    Seconds elapsed{0.0};
    Seconds max_delta{0.25};
    double delta_secs() const { return delta.count(); }
    double elapsed_secs() const { return elapsed.count(); }
};

struct RealTime {
    Seconds delta{0.0};
    Seconds elapsed{0.0};
    double delta_secs() const { return delta.count(); }
};

struct FixedTime {
    Seconds timestep{1.0 / 64.0};
    Seconds accumulator{0.0};
    Seconds elapsed{0.0};
    // How far into the next step the game clock is, 0 to 1.
    double overstep_fraction() const { return accumulator / timestep; }
};

struct TimeUpdateStrategy {
    std::optional<Seconds> manual;
};

}  // namespace engine
