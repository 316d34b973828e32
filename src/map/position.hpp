#pragma once
// A tile coordinate: the key of every tile table and a component of whatever
// stands on the map. Floors 0 to 7 are at and above ground level, 8 to 15 below;
// the value is kept as received, so code that indexes a table by floor checks it.
#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace map::position {

inline constexpr uint8_t kFloorCount = 16;

struct Position {
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t z = 0;

    friend constexpr bool operator==(const Position&, const Position&) = default;
};

// Whether the floor can index a per-floor table (0 to 15).
constexpr bool has_valid_floor(const Position& p) { return p.z < kFloorCount; }

// The short form used in log summaries: "Tile(x, y, z)".
std::string tile_form(const Position& p);

}  // namespace map::position

template <>
struct std::hash<::map::position::Position> {
    size_t operator()(const ::map::position::Position& p) const noexcept {
        // The three fields fit in 40 bits, so the packed value is unique.
        uint64_t packed = (uint64_t{p.z} << 32) | (uint64_t{p.y} << 16) | uint64_t{p.x};
        return std::hash<uint64_t>{}(packed);
    }
};

// Debug form: "Position { x: 1, y: 2, z: 3 }".
template <>
struct fmt::formatter<::map::position::Position> {
    constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const ::map::position::Position& p, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "Position {{ x: {}, y: {}, z: {} }}", p.x, p.y, p.z);
    }
};
