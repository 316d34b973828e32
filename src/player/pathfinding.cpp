#include "src/player/pathfinding.hpp"

#include "src/player/steps.hpp"

#include "engine/search/astar.hpp"

#include <algorithm>
#include <cstdlib>

namespace player::pathfinding {

namespace {

using map::minimap::ChunkKey;
using map::minimap::MinimapCell;
using map::minimap::MinimapData;

constexpr std::size_t kWindowSide = 2 * kSearchRadius + 1;
constexpr std::size_t kWindowArea = kWindowSide * kWindowSide;
// With a consistent heuristic each tile is expanded about once; the margin
// only guards the bound.
constexpr std::size_t kMaxExpansions = 4 * kWindowArea;

// Cell lookups during one search: neighbouring tiles mostly share a chunk,
// so the last chunk found is kept.
class CellReader {
public:
    explicit CellReader(const MinimapData& minimap) : minimap_(minimap) {}

    std::optional<MinimapCell> at(Position p) {
        const ChunkKey key = map::minimap::chunk_of(p);
        if (!cached_ || !(key == key_)) {
            key_ = key;
            cached_ = true;
            const auto it = minimap_.chunks.find(key);
            chunk_ = it == minimap_.chunks.end() ? nullptr : &it->second;
        }
        if (!chunk_) return std::nullopt;
        return chunk_->cells[map::minimap::cell_index(p)];
    }

private:
    const MinimapData& minimap_;
    ChunkKey key_{};
    bool cached_ = false;
    const map::minimap::MinimapChunk* chunk_ = nullptr;
};

// The cost of entering the cell straight on, or none when it blocks.
std::optional<std::uint32_t> entry_cost(const std::optional<MinimapCell>& cell) {
    if (!cell || !cell->known) return kUnknownTileCost;
    if (cell->speed == 0) return std::nullopt;
    return cell->speed;
}

template <class Emit>
void for_each_successor(Position tile, CellReader& cells, Emit&& emit) {
    for (WalkDirection d : steps::kAllDirections) {
        const Position next = steps::moved(tile, d);
        const std::optional<std::uint32_t> cost = entry_cost(cells.at(next));
        if (!cost) continue;
        emit(next, steps::is_diagonal(d) ? *cost * 3 : *cost);
    }
}

// The search's view of the minimap: tiles within kSearchRadius of the start
// on its floor, numbered row by row.
template <class IsGoal, class Heuristic>
struct WindowSearch {
    Position start;
    CellReader cells;
    IsGoal goal;
    Heuristic estimate;
    std::size_t node_count = kWindowArea;
    std::size_t max_expansions = kMaxExpansions;

    // Entry costs of the window's tiles, read from the minimap the first
    // time a search steps towards each one (a tile is looked at from up to
    // eight neighbours): 0 not read yet, kBlocked never entered, else the
    // straight cost.
    std::vector<std::uint16_t> costs = std::vector<std::uint16_t>(kWindowArea, 0);

    template <class Emit>
    void successors(Position n, Emit&& emit) {
        for (WalkDirection d : steps::kAllDirections) {
            const Position next = steps::moved(n, d);
            // Tiles outside the window are never entered (the search drops
            // them too), so their cells need not be read.
            const std::optional<std::size_t> index = index_of(next);
            if (!index) continue;
            std::uint16_t& cost = costs[*index];
            if (cost == 0) cost = cached_cost(next);
            if (cost == kBlocked) continue;
            emit(next, steps::is_diagonal(d) ? std::uint32_t{cost} * 3 : std::uint32_t{cost});
        }
    }
    static constexpr std::uint16_t kBlocked = 0xFFFF;
    std::uint16_t cached_cost(Position p) {
        const std::optional<std::uint32_t> cost = entry_cost(cells.at(p));
        return cost ? static_cast<std::uint16_t>(*cost) : kBlocked;
    }
    std::uint32_t heuristic(Position n) const { return estimate(n); }
    bool is_goal(Position n) const { return goal(n); }
    Position node_at(std::size_t index) const {
        const int dx = static_cast<int>(index % kWindowSide) - kSearchRadius;
        const int dy = static_cast<int>(index / kWindowSide) - kSearchRadius;
        return {static_cast<std::uint16_t>(start.x + dx), static_cast<std::uint16_t>(start.y + dy), start.z};
    }
    std::optional<std::size_t> index_of(Position n) const {
        const int dx = int{n.x} - int{start.x};
        const int dy = int{n.y} - int{start.y};
        if (n.z != start.z || std::abs(dx) > kSearchRadius || std::abs(dy) > kSearchRadius) return std::nullopt;
        return static_cast<std::size_t>(dy + kSearchRadius) * kWindowSide + static_cast<std::size_t>(dx + kSearchRadius);
    }
};

// A* from `start` with the given goal test and heuristic; the path's
// directions when it has at most 51 positions.
template <class IsGoal, class Heuristic>
std::optional<std::vector<WalkDirection>> search(Position start, const MinimapData& minimap, IsGoal is_goal,
                                                 Heuristic heuristic) {
    WindowSearch<IsGoal, Heuristic> problem{start, CellReader(minimap), is_goal, heuristic};
    const auto found = engine::search::astar(start, problem);
    if (!found || found->path.size() > kMaxPathPositions) return std::nullopt;
    return path_to_directions(found->path);
}

bool next_to(Position a, Position b) { return a.z == b.z && cheb(a, b) == 1; }
bool on_or_next_to(Position a, Position b) { return a == b || next_to(a, b); }

}  // namespace

std::uint32_t cheb(Position a, Position b) {
    return static_cast<std::uint32_t>(std::max(std::abs(int{a.x} - int{b.x}), std::abs(int{a.y} - int{b.y})));
}

std::uint32_t next_to_distance(Position a, Position b) {
    const std::uint32_t d = cheb(a, b);
    return d == 0 ? 0 : d - 1;
}

std::vector<std::pair<Position, std::uint32_t>> successors(Position tile, const MinimapData& minimap) {
    std::vector<std::pair<Position, std::uint32_t>> out;
    CellReader cells(minimap);
    for_each_successor(tile, cells, [&](Position p, std::uint32_t cost) { out.emplace_back(p, cost); });
    return out;
}

std::optional<std::vector<WalkDirection>> path_to_tile(Position start, Position goal, const MinimapData& minimap) {
    if (cheb(start, goal) > kSearchRadius || start.z != goal.z) return std::nullopt;
    return search(
        start, minimap, [goal](Position n) { return n == goal; }, [goal](Position n) { return cheb(n, goal); });
}

std::optional<std::vector<WalkDirection>> path_next_to(Position start, Position goal, const MinimapData& minimap) {
    if (start == goal || next_to(start, goal)) return std::vector<WalkDirection>{};
    if (cheb(start, goal) > kSearchRadius + 1 || start.z != goal.z) return std::nullopt;
    return search(
        start, minimap, [goal](Position n) { return next_to(n, goal); },
        [goal](Position n) { return next_to_distance(n, goal); });
}

std::optional<std::vector<WalkDirection>> path_next_to_both(Position start, Position first, Position second,
                                                           const MinimapData& minimap) {
    if (on_or_next_to(start, first) && on_or_next_to(start, second)) return std::vector<WalkDirection>{};
    const auto spread = [first, second](Position n) {
        return std::max(next_to_distance(n, first), next_to_distance(n, second));
    };
    if (spread(start) > kSearchRadius || start.z != first.z || start.z != second.z) return std::nullopt;
    return search(
        start, minimap,
        [first, second](Position n) { return on_or_next_to(n, first) && on_or_next_to(n, second); }, spread);
}

std::vector<WalkDirection> path_to_directions(const std::vector<Position>& path) {
    std::vector<WalkDirection> out;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const int dx = int{path[i].x} - int{path[i - 1].x};
        const int dy = int{path[i].y} - int{path[i - 1].y};
        out.push_back(steps::direction_of(dx, dy).value_or(WalkDirection::North));
    }
    return out;
}

}  // namespace player::pathfinding
