// The generic A* search: the open list's order (estimate, then the higher
// cost first), re-opening a node reached more cheaply, the goal test on
// taking, and the bounds (area and expansions).
#include "engine/search/astar.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <queue>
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

namespace tie_order {

// The open list takes entries out exactly as a std::priority_queue with
// std::greater would, entries of equal key included, so that a search's
// answer among equally good paths does not depend on which one is used.
TEST(AStarOpenList, TakesEntriesInTheOrderOfAPriorityQueue) {
    using engine::search::detail::OpenList;
    struct Greater {
        bool operator()(const OpenList::Entry& a, const OpenList::Entry& b) const { return a.key > b.key; }
    };
    std::priority_queue<OpenList::Entry, std::vector<OpenList::Entry>, Greater> reference;
    OpenList open;
    std::uint32_t state = 12345;
    const auto next = [&] { return state = state * 1103515245u + 12345u; };
    std::size_t payload = 0;
    for (int round = 0; round < 20000; ++round) {
        // Few distinct keys, so that most comparisons are ties; pushes
        // outnumber pops so that the heap grows and shrinks.
        if (next() % 5 < 3 || open.empty()) {
            const OpenList::Entry e{next() % 7, payload++};
            reference.push(e);
            open.push(e);
        } else {
            ASSERT_EQ(open.top().index, reference.top().index) << "round " << round;
            open.pop();
            reference.pop();
        }
    }
    while (!open.empty()) {
        ASSERT_EQ(open.top().index, reference.top().index);
        open.pop();
        reference.pop();
    }
    EXPECT_TRUE(reference.empty());
}

// A 20 × 20 grid of entry costs (0 blocks), four neighbours each.
struct Grid {
    int side = 20;
    std::vector<std::uint32_t> cost;
    int goal = 0;
    std::size_t node_count = 400;
    std::size_t max_expansions = 4000;
    template <class Emit>
    void successors(int n, Emit&& emit) {
        const int x = n % side, y = n / side;
        for (auto [dx, dy] : {std::pair{0, -1}, {0, 1}, {1, 0}, {-1, 0}}) {
            const int m = (y + dy) * side + (x + dx);
            if (x + dx < 0 || x + dx >= side || y + dy < 0 || y + dy >= side || cost[m] == 0) continue;
            emit(m, cost[m]);
        }
    }
    std::uint32_t heuristic(int n) const {
        return static_cast<std::uint32_t>(std::abs(n % side - goal % side) + std::abs(n / side - goal / side));
    }
    bool is_goal(int n) const { return n == goal; }
    std::optional<std::size_t> index_of(int n) const { return static_cast<std::size_t>(n); }
};
struct NamedGrid : Grid {
    int node_at(std::size_t i) const { return static_cast<int>(i); }
};

// A problem that names its nodes by index gets the same answer as one whose
// nodes the search keeps itself.
TEST(AStar, NodesNamedByTheProblemGiveTheSamePath) {
    std::uint32_t state = 7;
    for (int trial = 0; trial < 50; ++trial) {
        Grid plain;
        for (int i = 0; i < 400; ++i) plain.cost.push_back((state = state * 1103515245u + 12345u) % 4);  // 0 blocks
        plain.cost[0] = 1;
        plain.goal = 399 - trial;
        NamedGrid named;
        static_cast<Grid&>(named) = plain;
        const auto a = astar(0, plain);
        const auto b = astar(0, named);
        ASSERT_EQ(a.has_value(), b.has_value()) << trial;
        if (a) {
            EXPECT_EQ(a->path, b->path) << trial;
            EXPECT_EQ(a->cost, b->cost) << trial;
        }
    }
}

}  // namespace tie_order
}  // namespace
