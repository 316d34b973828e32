#pragma once
// The instance record of a creature: up to six composed sprite layers, the
// outfit colours, the box of the current facing, the shift and the hover
// highlight. 60 bytes in memory, uploaded into 64-byte elements.
#include <array>
#include <cstddef>
#include <cstdint>

namespace agent::material {

struct AgentInstance {
    static constexpr std::size_t kElementSize = 64;
    std::array<std::uint32_t, 6> sprites{};  // bottom layer first
    std::uint32_t layer_count = 0;           // how many of `sprites` are used, 0 to 6
    std::uint32_t colors = 0;                // outfit colours: head (lowest byte), body, legs, feet
    std::array<float, 4> box{};
    std::array<float, 2> shift{};
    std::uint32_t hovered = 0;               // 1 while the pointer is over the creature
    friend bool operator==(const AgentInstance&, const AgentInstance&) = default;
};

static_assert(sizeof(AgentInstance) == 60);
static_assert(offsetof(AgentInstance, sprites) == 0);
static_assert(offsetof(AgentInstance, layer_count) == 24);
static_assert(offsetof(AgentInstance, colors) == 28);
static_assert(offsetof(AgentInstance, box) == 32);
static_assert(offsetof(AgentInstance, shift) == 48);
static_assert(offsetof(AgentInstance, hovered) == 56);

}  // namespace agent::material
