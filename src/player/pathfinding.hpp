#pragma once
// Walks for click-to-walk and for interactions out of reach, planned over
// the explored minimap rather than the tiles in view, so a walk can cross
// ground seen long ago and ground never seen. Each step is still tested
// against the tiles in view before it is sent, and a refused step leads to a
// new plan.
//
// Costs: the cost of a step is that of the tile entered: a known tile its
// walk cost (never entered when 0), an unknown tile (or one without a
// minimap chunk) 10; a diagonal step three times that. A path is accepted
// only up to 51 positions (50 steps).
//
// Bounds: start and goal must share a floor (otherwise there is no path, at
// once); the search looks only at tiles within 50 tiles of the start (every
// accepted path lies there) and gives up after a fixed number of expansions,
// so an unreachable goal costs bounded time and memory.
#include "src/map/minimap.hpp"
#include "src/map/position.hpp"
#include "src/network/messages/value_types.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace player::pathfinding {

using map::position::Position;
using network::messages::WalkDirection;

// The tile a click-walk or an interaction walk is heading for; exists while
// such a walk runs, so that a refused step can be planned anew.
struct AutoWalkTarget {
    Position target;
};

inline constexpr std::uint32_t kUnknownTileCost = 10;
inline constexpr std::size_t kMaxPathPositions = 51;
// Tiles farther than this from the start are never examined.
inline constexpr int kSearchRadius = static_cast<int>(kMaxPathPositions) - 1;

// max(|dx|, |dy|) on the u16 coordinates; the floor is not part of it.
std::uint32_t cheb(Position a, Position b);
// The distance to standing next to `b`: max(cheb − 1, 0).
std::uint32_t next_to_distance(Position a, Position b);

// The tiles one step from `tile` with the cost of entering each, in the
// order North, South, East, West, NorthEast, NorthWest, SouthEast,
// SouthWest, blocked tiles left out.
std::vector<std::pair<Position, std::uint32_t>> successors(Position tile, const map::minimap::MinimapData& minimap);

// A walk ending on `goal`; empty when start is goal.
std::optional<std::vector<WalkDirection>> path_to_tile(Position start, Position goal,
                                                      const map::minimap::MinimapData& minimap);
// A walk ending next to `goal`; empty when start is goal or next to it.
std::optional<std::vector<WalkDirection>> path_next_to(Position start, Position goal,
                                                      const map::minimap::MinimapData& minimap);
// A walk ending on or next to both `first` and `second`.
std::optional<std::vector<WalkDirection>> path_next_to_both(Position start, Position first, Position second,
                                                           const map::minimap::MinimapData& minimap);

// One direction per consecutive pair of positions.
std::vector<WalkDirection> path_to_directions(const std::vector<Position>& path);

}  // namespace player::pathfinding
