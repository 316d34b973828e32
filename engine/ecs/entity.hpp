#pragma once
// Entity ids: an index into the world's entity table plus a generation that
// grows each time the index is reused, so a stale id never reaches a newer
// entity.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

#include <fmt/format.h>

namespace engine {

// Change ticks: a counter the world advances once per system run. 64 bits so
// that it never wraps in practice.
using Tick = std::uint64_t;

struct Entity {
    std::uint32_t index = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t generation = 0;

    static constexpr Entity null() { return Entity{}; }
    constexpr bool is_null() const { return index == std::numeric_limits<std::uint32_t>::max(); }

    friend constexpr bool operator==(Entity a, Entity b) = default;
    friend constexpr bool operator<(Entity a, Entity b) {
        return a.index != b.index ? a.index < b.index : a.generation < b.generation;
    }
    constexpr std::uint64_t bits() const { return (std::uint64_t(generation) << 32) | index; }
};

}  // namespace engine

template <>
struct std::hash<engine::Entity> {
    std::size_t operator()(engine::Entity e) const noexcept { return std::hash<std::uint64_t>{}(e.bits()); }
};

template <>
struct fmt::formatter<engine::Entity> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(engine::Entity e, Ctx& ctx) const {
        if (e.is_null()) return fmt::format_to(ctx.out(), "Entity(null)");
        return fmt::format_to(ctx.out(), "{}v{}", e.index, e.generation);
    }
};
