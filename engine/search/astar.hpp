#pragma once
// A* search over any graph given by a successor function, for searches whose
// nodes can be numbered densely (a grid window, a table of places): the
// bookkeeping lives in flat arrays indexed by that number, so a search costs
// no hashing and its memory is bounded by the number of nodes up front.
//
//   struct Problem {
//       void successors(Tile n, auto&& emit) { emit(neighbour, cost); ... }
//       std::uint32_t heuristic(Tile n) { return distance(n, goal); }
//       bool is_goal(Tile n) { return n == goal; }
//       std::optional<std::size_t> index_of(Tile n) { ... }   // below node_count
//       std::size_t node_count = window_area;
//       std::size_t max_expansions = 4 * window_area;
//   };
//   auto found = engine::search::astar(start, problem);
//
// The problem is a plain type whose members are called directly (no
// indirection per node), so the search costs what its bookkeeping costs.
//
// Contract:
// - The open list is ordered by estimate = cost so far + heuristic, lowest
//   first; among equal estimates the node with the higher cost so far comes
//   first (it is nearer the goal by the heuristic's own measure). Order among
//   entries equal in both is unspecified.
// - The goal test is applied to a node when it is taken from the open list,
//   so a start that passes it gives the path of the start alone at cost 0.
// - A node reached again more cheaply is opened again with the lower cost
//   and the new predecessor (stale entries are skipped when taken).
// - A successor for which `index_of` answers nothing lies outside the
//   search's area and is never entered; neither is one whose cost would
//   overflow 32 bits.
// - The search gives up (nothing found) when the open list is empty or after
//   `max_expansions` nodes have been taken from it, so an unreachable goal
//   costs bounded time as well as bounded memory.
// - The start's own `index_of` must answer; otherwise nothing is found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <utility>
#include <vector>

namespace engine::search {

template <class Node>
struct SearchResult {
    std::vector<Node> path;  // start first, goal last
    std::uint32_t cost = 0;
};

template <class Node, class Problem>
std::optional<SearchResult<Node>> astar(const Node& start, Problem& problem) {
    constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();
    const std::optional<std::size_t> start_index = problem.index_of(start);
    if (!start_index || *start_index >= problem.node_count) return std::nullopt;

    // One open-list entry: the estimate in the high half of `key` and the
    // cost so far, inverted, in the low half, so that the smallest key is
    // the lowest estimate and, among equal estimates, the highest cost.
    struct Entry {
        std::uint64_t key;
        std::size_t index;
        bool operator>(const Entry& other) const { return key > other.key; }
    };
    const auto entry = [](std::uint64_t estimate, std::uint32_t cost, std::size_t index) {
        const std::uint64_t capped = std::min<std::uint64_t>(estimate, std::numeric_limits<std::uint32_t>::max());
        return Entry{(capped << 32) | (std::numeric_limits<std::uint32_t>::max() - cost), index};
    };
    std::vector<Entry> heap;
    heap.reserve(problem.node_count);
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open(std::greater<Entry>{}, std::move(heap));

    std::vector<std::uint32_t> best(problem.node_count, kUnreached);
    std::vector<std::size_t> came_from(problem.node_count, problem.node_count);
    std::vector<std::optional<Node>> nodes(problem.node_count);

    best[*start_index] = 0;
    nodes[*start_index] = start;
    open.push(entry(problem.heuristic(start), 0, *start_index));

    std::size_t expansions = 0;
    std::size_t current = 0;
    const auto relax = [&](const Node& next, std::uint32_t step) {
        const std::optional<std::size_t> index = problem.index_of(next);
        if (!index || *index >= problem.node_count) return;
        const std::uint64_t cost = std::uint64_t{best[current]} + step;
        if (cost >= kUnreached || cost >= best[*index]) return;
        best[*index] = static_cast<std::uint32_t>(cost);
        came_from[*index] = current;
        if (!nodes[*index]) nodes[*index] = next;
        open.push(entry(cost + problem.heuristic(next), static_cast<std::uint32_t>(cost), *index));
    };

    while (!open.empty()) {
        const Entry top = open.top();
        open.pop();
        const std::uint32_t top_cost = std::numeric_limits<std::uint32_t>::max() - static_cast<std::uint32_t>(top.key);
        if (top_cost != best[top.index]) continue;  // reached more cheaply since
        if (expansions++ >= problem.max_expansions) return std::nullopt;
        const Node& node = *nodes[top.index];
        if (problem.is_goal(node)) {
            SearchResult<Node> result;
            result.cost = top_cost;
            for (std::size_t i = top.index; i != problem.node_count; i = came_from[i]) result.path.push_back(*nodes[i]);
            std::reverse(result.path.begin(), result.path.end());
            return result;
        }
        current = top.index;
        problem.successors(node, relax);
    }
    return std::nullopt;
}

}  // namespace engine::search
