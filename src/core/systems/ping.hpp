#pragma once
// The ping of the game connection as the frame sees it: a repeating 2-second
// timer that sends Ping while in game, and the shared slot into which the
// connection task stores the measured round trip.
#include "engine/ecs/ecs.hpp"
#include "engine/time/time.hpp"
#include "engine/time/timer.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace core::systems {

// The last measured round trip in whole microseconds, 0 meaning none. Shared
// by every connection of the run; the connection task only stores into it.
using PingSlot = std::shared_ptr<std::atomic<std::uint64_t>>;

struct PingState {
    PingSlot slot = std::make_shared<std::atomic<std::uint64_t>>(0);

    std::uint64_t micros() const { return slot->load(std::memory_order_relaxed); }
};

inline constexpr std::chrono::seconds kPingInterval{2};

struct PingTimer {
    engine::Timer timer{kPingInterval, engine::TimerMode::Repeating};
};

// Fixed-rate update while in game: one Ping each time the timer completes a
// period, however many periods the step covered.
void send_ping(engine::Commands commands, engine::ResMut<PingTimer> timer, engine::Res<engine::Time> time);

}  // namespace core::systems
