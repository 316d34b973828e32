#pragma once
// The measured ping of the game connection, shared between the frame and the
// connection task. Plain data, so that the network, which stores into it,
// and the interface, which shows it, need nothing else of the core.
#include <atomic>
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

}  // namespace core::systems
