#pragma once
// The ping of the game connection as the frame sees it: a repeating 2-second
// timer that sends Ping while in game. The measured round trip is PingState
// (ping_state.hpp).
#include "engine/ecs/ecs.hpp"
#include "engine/time/time.hpp"
#include "engine/time/timer.hpp"
#include "src/shared/core/ping_state.hpp"

#include <chrono>

namespace core::systems {

inline constexpr std::chrono::seconds kPingInterval{2};

struct PingTimer {
    engine::Timer timer{kPingInterval, engine::TimerMode::Repeating};
};

// Fixed-rate update while in game: one Ping each time the timer completes a
// period, however many periods the step covered.
void send_ping(engine::Commands commands, engine::ResMut<PingTimer> timer, engine::Res<engine::Time> time);

}  // namespace core::systems
