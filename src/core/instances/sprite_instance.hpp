#pragma once
// The 32-byte record of a single-sprite instance, shared by map items and by
// effects and missiles. Only scalars and pairs of floats, so the shader's
// std430 declaration keeps it at 32 bytes.
#include <array>
#include <cstddef>
#include <cstdint>

namespace core::instances {

struct SpriteInstance {
    static constexpr std::size_t kElementSize = 32;
    std::uint32_t sprite = 0;             // the sprite id to draw
    std::uint32_t reserved = 0;           // always 0; keeps `box` on an 8-byte boundary
    std::array<float, 4> box{};           // passed through to the shader
    std::array<float, 2> shift{};         // the sprite group's shift
    friend bool operator==(const SpriteInstance&, const SpriteInstance&) = default;
};

static_assert(sizeof(SpriteInstance) == 32);
static_assert(offsetof(SpriteInstance, sprite) == 0);
static_assert(offsetof(SpriteInstance, reserved) == 4);
static_assert(offsetof(SpriteInstance, box) == 8);
static_assert(offsetof(SpriteInstance, shift) == 24);

}  // namespace core::instances
