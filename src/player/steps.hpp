#pragma once
// The eight step directions on the map grid (y grows southwards) and the
// tiles they lead to. Coordinates are u16 and wrap around; the floor never
// changes with a step.
#include "src/map/position.hpp"
#include "src/network/messages/value_types.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace player::steps {

using map::position::Position;
using network::messages::WalkDirection;

struct Step {
    int dx = 0;
    int dy = 0;
};

// Every direction in its declaration order (North, South, East, West,
// NorthEast, NorthWest, SouthEast, SouthWest), the order successors and
// tie-free tables use.
inline constexpr std::array<WalkDirection, 8> kAllDirections{
    WalkDirection::North,     WalkDirection::South,     WalkDirection::East,      WalkDirection::West,
    WalkDirection::NorthEast, WalkDirection::NorthWest, WalkDirection::SouthEast, WalkDirection::SouthWest};

constexpr Step step_of(WalkDirection d) {
    constexpr std::array<Step, 8> steps{{{0, -1}, {0, 1}, {1, 0}, {-1, 0}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}}};
    return steps[static_cast<std::size_t>(d)];
}

constexpr bool is_diagonal(WalkDirection d) { return static_cast<std::uint8_t>(d) >= 4; }

// The tile one step from `p` in direction `d`.
constexpr Position moved(Position p, WalkDirection d) {
    const Step s = step_of(d);
    return {static_cast<std::uint16_t>(p.x + s.dx), static_cast<std::uint16_t>(p.y + s.dy), p.z};
}

// The tile from which a step in direction `d` reaches `p`.
constexpr Position stepped_back(Position p, WalkDirection d) {
    const Step s = step_of(d);
    return {static_cast<std::uint16_t>(p.x - s.dx), static_cast<std::uint16_t>(p.y - s.dy), p.z};
}

// The direction of a one-tile step (dx, dy), each in -1..1; none for (0, 0)
// or anything farther.
constexpr std::optional<WalkDirection> direction_of(int dx, int dy) {
    for (WalkDirection d : kAllDirections)
        if (step_of(d).dx == dx && step_of(d).dy == dy) return d;
    return std::nullopt;
}

}  // namespace player::steps
