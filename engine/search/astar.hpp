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
//       Tile node_at(std::size_t i) const { ... }   // optional: index_of's inverse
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
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace engine::search {

template <class Node>
struct SearchResult {
    std::vector<Node> path;  // start first, goal last
    std::uint32_t cost = 0;
};

namespace detail {

// The open list: a binary min-heap of 64-bit keys with a payload. It does
// what std::priority_queue over std::vector with std::greater does, step for
// step (the same sift-up on push; on pop the same walk of the hole down to a
// leaf, then up again), so entries equal in key come out in the same order;
// only the choice of the smaller child is written without a branch, which
// the processor cannot predict in a search.
class OpenList {
public:
    struct Entry {
        std::uint64_t key;
        std::size_t index;
    };

    void reserve(std::size_t n) { heap_.reserve(n); }
    bool empty() const { return heap_.empty(); }
    const Entry& top() const { return heap_.front(); }

    void push(Entry value) {
        heap_.push_back(value);
        sift_up(heap_.size() - 1, value);
    }

    void pop() {
        const std::size_t size = heap_.size();
        if (size > 1) {
            const Entry value = heap_[size - 1];
            heap_[size - 1] = heap_[0];
            sift(size - 1, value);
        }
        heap_.pop_back();
    }

private:
    // Fills the hole at the root of the first `len` entries with `value`.
    void sift(std::size_t len, Entry value) {
        Entry* const first = heap_.data();
        std::size_t hole = 0;
        std::size_t child = 0;
        if (len >= 3) {
            const std::size_t inner = (len - 1) / 2;
            while (child < inner) {
                child = 2 * (child + 1);
                // The left child when the right one's key is larger.
                child -= static_cast<std::size_t>(first[child].key > first[child - 1].key);
                first[hole] = first[child];
                hole = child;
            }
        }
        if ((len & 1) == 0 && child == (len - 2) / 2) {
            child = 2 * (child + 1);
            first[hole] = first[child - 1];
            hole = child - 1;
        }
        sift_up(hole, value);
    }

    // Moves the hole at `hole` up past every parent with a larger key and
    // puts `value` there.
    void sift_up(std::size_t hole, Entry value) {
        Entry* const first = heap_.data();
        while (hole > 0) {
            const std::size_t parent = (hole - 1) / 2;
            if (!(first[parent].key > value.key)) break;
            first[hole] = first[parent];
            hole = parent;
        }
        first[hole] = value;
    }

    std::vector<Entry> heap_;
};

}  // namespace detail

template <class Node, class Problem>
std::optional<SearchResult<Node>> astar(const Node& start, Problem& problem) {
    constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();
    const std::optional<std::size_t> start_index = problem.index_of(start);
    if (!start_index || *start_index >= problem.node_count) return std::nullopt;

    // One open-list entry: the estimate in the high half of `key` and the
    // cost so far, inverted, in the low half, so that the smallest key is
    // the lowest estimate and, among equal estimates, the highest cost.
    using Entry = detail::OpenList::Entry;
    const auto entry = [](std::uint64_t estimate, std::uint32_t cost, std::size_t index) {
        const std::uint64_t capped = std::min<std::uint64_t>(estimate, std::numeric_limits<std::uint32_t>::max());
        return Entry{(capped << 32) | (std::numeric_limits<std::uint32_t>::max() - cost), index};
    };
    detail::OpenList open;
    open.reserve(problem.node_count);

    std::vector<std::uint32_t> best(problem.node_count, kUnreached);
    std::vector<std::size_t> came_from(problem.node_count, problem.node_count);
    // A problem that can name the node of an index (`node_at`) spares the
    // search a table of the nodes it has reached.
    constexpr bool kNamesNodes = requires(const Problem& p, std::size_t i) {
        { p.node_at(i) } -> std::convertible_to<Node>;
    };
    std::vector<std::optional<Node>> nodes(kNamesNodes ? 0 : problem.node_count);
    const auto node_of = [&](std::size_t index) -> Node {
        if constexpr (kNamesNodes)
            return problem.node_at(index);
        else
            return *nodes[index];
    };

    best[*start_index] = 0;
    if constexpr (!kNamesNodes) nodes[*start_index] = start;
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
        if constexpr (!kNamesNodes)
            if (!nodes[*index]) nodes[*index] = next;
        open.push(entry(cost + problem.heuristic(next), static_cast<std::uint32_t>(cost), *index));
    };

    while (!open.empty()) {
        const Entry top = open.top();
        open.pop();
        const std::uint32_t top_cost = std::numeric_limits<std::uint32_t>::max() - static_cast<std::uint32_t>(top.key);
        if (top_cost != best[top.index]) continue;  // reached more cheaply since
        if (expansions++ >= problem.max_expansions) return std::nullopt;
        const Node node = node_of(top.index);
        if (problem.is_goal(node)) {
            SearchResult<Node> result;
            result.cost = top_cost;
            for (std::size_t i = top.index; i != problem.node_count; i = came_from[i]) result.path.push_back(node_of(i));
            std::reverse(result.path.begin(), result.path.end());
            return result;
        }
        current = top.index;
        problem.successors(node, relax);
    }
    return std::nullopt;
}

}  // namespace engine::search
