// Path search costs: a walk across 50 tiles of explored ground with walls,
// and the worst case, a goal 50 tiles away that cannot be reached, which
// makes the search examine its whole window around the start.
#include "src/player/pathfinding.hpp"

#include <benchmark/benchmark.h>

namespace {

using map::minimap::MinimapData;
using map::position::Position;

constexpr Position kStart{1000, 1000, 7};

// Explored ground of speed 100 around the start, with every fourth column a
// wall that has a gap at alternating ends, so walks zig-zag.
MinimapData maze() {
    MinimapData m;
    for (int dy = -60; dy <= 60; ++dy)
        for (int dx = -60; dx <= 60; ++dx) {
            const Position p{static_cast<std::uint16_t>(kStart.x + dx), static_cast<std::uint16_t>(kStart.y + dy), 7};
            const bool wall = dx % 4 == 2 && (dx % 8 == 2 ? dy < 40 : dy > -40);
            m.record(p, wall ? 0 : 100, 0);
        }
    return m;
}

// Unknown ground all round, the goal 50 tiles East closed in by blocked
// tiles: no walk exists, and every tile within 50 of the start is examined.
MinimapData closed_goal(Position goal) {
    MinimapData m;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                m.record({static_cast<std::uint16_t>(goal.x + dx), static_cast<std::uint16_t>(goal.y + dy), goal.z}, 0, 0);
    return m;
}

void BM_PathThroughMaze(benchmark::State& state) {
    const MinimapData m = maze();
    const Position goal{static_cast<std::uint16_t>(kStart.x + 40), static_cast<std::uint16_t>(kStart.y + 10), 7};
    for (auto _ : state) {
        auto path = player::pathfinding::path_to_tile(kStart, goal, m);
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_PathThroughMaze)->Unit(benchmark::kMicrosecond);

void BM_UnreachableGoalAtRadius50(benchmark::State& state) {
    const Position goal{static_cast<std::uint16_t>(kStart.x + 50), kStart.y, 7};
    const MinimapData m = closed_goal(goal);
    for (auto _ : state) {
        auto path = player::pathfinding::path_to_tile(kStart, goal, m);
        if (path) state.SkipWithError("the closed-in goal was reached");
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_UnreachableGoalAtRadius50)->Unit(benchmark::kMicrosecond);

}  // namespace
