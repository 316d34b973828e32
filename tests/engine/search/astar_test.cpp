// The generic A* search: the open list's order (estimate, then the higher
// cost first), re-opening a node reached more cheaply, the goal test on
// taking, and the bounds (area and expansions).
#include "engine/search/astar.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

using engine::search::astar;

// A graph of nodes 0..n-1 given by its edges and a heuristic table; records
// the order in which nodes are expanded.
struct Graph {
    std::map<int, std::vector<std::pair<int, std::uint32_t>>> edges;
    std::map<int, std::uint32_t> h;
    int goal = -1;
    int size = 0;
    std::vector<int> expanded;

    struct Problem {
        Graph& g;
        std::size_t node_count;
        std::size_t max_expansions;
        template <class Emit>
        void successors(int n, Emit&& emit) {
            g.expanded.push_back(n);
            for (auto [m, c] : g.edges[n]) emit(m, c);
        }
        std::uint32_t heuristic(int n) const { return g.h.count(n) ? g.h.at(n) : 0u; }
        bool is_goal(int n) const { return n == g.goal; }
        std::optional<std::size_t> index_of(int n) const {
            if (n < 0 || n >= g.size) return std::nullopt;
            return static_cast<std::size_t>(n);
        }
    };
    Problem problem(std::size_t max_expansions = 1000) {
        return Problem{*this, static_cast<std::size_t>(size), max_expansions};
    }
};

TEST(AStar, EqualEstimatesTakeTheHigherCostFirst) {
    // 0 -> 1 (cost 1, h 4: estimate 5) and 0 -> 2 (cost 4, h 1: estimate 5).
    Graph g;
    g.size = 4;
    g.edges[0] = {{1, 1}, {2, 4}};
    g.edges[1] = {{3, 10}};
    g.edges[2] = {{3, 10}};
    g.h = {{0, 5}, {1, 4}, {2, 1}};
    g.goal = 99;  // never reached: every node is expanded
    auto p = g.problem();
    EXPECT_FALSE(astar(0, p).has_value());
    ASSERT_GE(g.expanded.size(), 3u);
    EXPECT_EQ(g.expanded[1], 2) << "of two entries with estimate 5, the one with cost 4 goes first";
}

TEST(AStar, ANodeReachedMoreCheaplyIsReopenedWithItsNewPredecessor) {
    // An inconsistent (still admissible) heuristic makes 2 be expanded
    // through the dear edge first; the cheap way to it arrives later and
    // must win.
    Graph g;
    g.size = 5;
    g.edges[0] = {{1, 1}, {2, 5}};
    g.edges[1] = {{2, 1}};
    g.edges[2] = {{3, 10}};
    g.h = {{1, 8}};
    g.goal = 3;
    auto p = g.problem();
    const auto found = astar(0, p);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(found->cost, 12u);
}

TEST(AStar, TheGoalIsTestedWhenTakenSoAGoalStartCostsNothing) {
    Graph g;
    g.size = 2;
    g.edges[0] = {{1, 1}};
    g.goal = 0;
    auto p = g.problem();
    const auto found = astar(0, p);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, std::vector<int>{0});
    EXPECT_EQ(found->cost, 0u);
    EXPECT_TRUE(g.expanded.empty());
}

TEST(AStar, NodesOutsideTheAreaAreNeverEnteredAndExpansionsAreBounded) {
    // A chain 0 -> 1 -> ... -> 9; only 0..4 are inside the area.
    Graph chain;
    chain.size = 5;
    for (int i = 0; i < 9; ++i) chain.edges[i] = {{i + 1, 1}};
    chain.goal = 7;
    auto p = chain.problem();
    EXPECT_FALSE(astar(0, p).has_value());
    EXPECT_EQ(chain.expanded, (std::vector<int>{0, 1, 2, 3, 4}));

    Graph capped;
    capped.size = 10;
    for (int i = 0; i < 9; ++i) capped.edges[i] = {{i + 1, 1}};
    capped.goal = 9;
    auto p3 = capped.problem(3);
    auto p10 = capped.problem(10);
    EXPECT_FALSE(astar(0, p3).has_value()) << "gives up after three expansions";
    EXPECT_EQ(capped.expanded.size(), 3u);
    capped.expanded.clear();
    EXPECT_TRUE(astar(0, p10).has_value());
}

}  // namespace
