// Incremental layout must give exactly what a fresh layout of the same tree
// gives: random edits to random trees, each followed by a comparison with a
// tree rebuilt from scratch (no caches).
#include "tests/engine/ui/layout/tree_builder.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace engine::ui::layout::test {
namespace {

// Puts one long-lived tree through random edits and, after each edit and layout, compares its
// nodes with a second tree built anew from the same styles, texts and scroll positions. One seeded
// generator supplies the initial tree and the edits in turn, so an extra draw anywhere shifts
// everything after it. The mirror keeps what the copy needs beside the live tree: the node list
// and the word count behind each measure function. Applied scroll positions can be copied only
// after the live tree is laid out, and before the fresh one is.
class RandomTrees {
public:
    explicit RandomTrees(unsigned seed) : rng_(seed) {}

    // Casting a drawn index to an enum yields values from 0 to the bound minus one. An enumerator
    // past that bound would never be drawn, so the bounds must follow the enums.
    Style random_style() {
        // Fractional lengths bring rounding into play: 40.5 at the test's scale of 1.25 is 50.625
        // physical pixels.
        const Val lengths[] = {Val::automatic(), px(0), px(12), px(40.5f), px(90), pct(25), pct(50), pct(100)};
        const auto length = [&] { return lengths[pick(std::size(lengths))]; };
        Style s;
        s.flex_direction = static_cast<FlexDirection>(pick(4));
        s.flex_wrap = static_cast<FlexWrap>(pick(3));
        s.flex_grow = static_cast<float>(pick(3));
        s.flex_shrink = static_cast<float>(pick(3));
        if (chance(4)) s.flex_basis = length();
        s.justify_content = static_cast<JustifyContent>(pick(6));
        s.align_items = static_cast<AlignItems>(pick(5));
        s.align_content = static_cast<AlignContent>(pick(7));
        if (chance(3)) s.width = length();
        if (chance(3)) s.height = length();
        if (chance(6)) s.min_width = length();
        if (chance(6)) s.max_height = length();
        if (chance(4)) s.padding = Sides::all(px(static_cast<float>(pick(4))));
        if (chance(4)) s.margin = {px(-3), length(), px(2.5f), Val::automatic()};
        if (chance(5)) s.border = Sides::all(px(1));
        if (chance(5)) s.column_gap = px(3);
        if (chance(8)) {
            s.position_type = PositionType::Absolute;
            s.left = length();
            s.bottom = length();
        }
        if (chance(12)) s.display = Display::None;
        if (chance(5)) s.overflow = Overflow::both(OverflowAxis::Clip);
        return s;
    }

    // Both bounds are inclusive, hence n - 1. n must be at least 1, because 0 would wrap round to
    // the largest size_t.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    bool chance(std::size_t one_in) { return pick(one_in) == 0; }

private:
    std::mt19937 rng_;
};

// Text of `words` 30 px words in 16 px lines.
MeasureFunc words(int count) {
    // The count is captured by value because the function is called long after words() has
    // returned. A known width wins over the available space. Five words offered 100 px fit three
    // to a line, so they take (5 + 2) / 3 = 2 lines and measure 90 × 32.
    return [count](const MeasureInput& in) {
        const float natural = 30.0f * static_cast<float>(count);
        float width = natural;
        if (in.known_width) width = *in.known_width;
        else if (in.available_width.kind == AvailableSpace::Kind::MinContent) width = 30.0f;
        else if (in.available_width.is_definite()) width = std::min(natural, in.available_width.value);
        // A width under 30 px would give zero words per line and a division by zero below, so one
        // word is the least.
        const int per_line = std::max(1, static_cast<int>(width / 30.0f));
        const int lines = (count + per_line - 1) / per_line;
        return Size{in.known_width ? *in.known_width : std::min(natural, 30.0f * static_cast<float>(per_line)),
                    16.0f * static_cast<float>(lines)};
    };
}

struct Mirror {
    LayoutTree tree;
    std::vector<NodeId> nodes;
    // Keyed by index without the generation, which is enough here because no edit removes a node
    // and no slot is reused.
    std::map<std::uint32_t, int> text;  // measured leaves: index -> words
};

// A copy of `source`'s tree under `root`, laid out from scratch.
void copy_into(const Mirror& source, NodeId from, LayoutTree& fresh, std::map<std::uint32_t, NodeId>& map) {
    const NodeId to = fresh.create_node(source.tree.style(from));
    map[from.index] = to;
    if (auto t = source.text.find(from.index); t != source.text.end()) fresh.set_measure(to, words(t->second));
    // The recursive call records the child in the map before the lookup below needs it. Visiting
    // children in order keeps the siblings' order, on which the layout depends.
    for (NodeId c : source.tree.children(from)) {
        copy_into(source, c, fresh, map);
        fresh.add_child(to, map[c.index]);
    }
}

TEST(IncrementalLayout, MatchesAFreshLayoutAfterEveryEdit) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        RandomTrees random(seed);
        Mirror m;
        Style root_style;
        root_style.width = pct(100);
        root_style.height = pct(100);
        const NodeId root = m.tree.create_node(root_style);
        m.nodes.push_back(root);
        for (int i = 0; i < 40; ++i) {
            const NodeId n = m.tree.create_node(random.random_style());
            // The new node joins the list only after this line, so it can't be picked as its own
            // parent, and the tree stays connected under the root.
            m.tree.add_child(m.nodes[random.pick(m.nodes.size())], n);
            m.nodes.push_back(n);
            if (random.chance(3)) {
                m.text[n.index] = 1 + static_cast<int>(random.pick(8));
                m.tree.set_measure(n, words(m.text[n.index]));
            }
        }
        const Size window{640, 480};
        const float scale = 1.25f;
        m.tree.compute_layout(root, window, scale);

        for (int edit = 0; edit < 30; ++edit) {
            // Skips nodes[0], the root: it has to stay a root with its own style for
            // compute_layout to accept it.
            const NodeId target = m.nodes[1 + random.pick(m.nodes.size() - 1)];
            switch (random.pick(5)) {
            case 0:
                m.tree.set_style(target, random.random_style());
                break;
            case 1:
                // A node that got text as a leaf may have gained children since. Such a target is
                // left alone, and the comparison still runs.
                if (m.text.count(target.index) && m.tree.children(target).empty()) {
                    m.text[target.index] = 1 + static_cast<int>(random.pick(8));
                    m.tree.set_measure(target, words(m.text[target.index]));
                }
                break;
            case 2: {
                // Move the node under another one that is not inside it.
                const NodeId parent = m.nodes[random.pick(m.nodes.size())];
                bool inside = false;
                // The walk starts at the new parent itself, so picking the target as its own
                // parent counts as inside too. add_child would throw on either.
                for (std::optional<NodeId> at = parent; at; at = m.tree.parent(*at)) inside = inside || *at == target;
                if (!inside) m.tree.add_child(parent, target);
                break;
            }
            case 3:
                m.tree.set_scroll_position(target, {static_cast<float>(random.pick(50)), 7.0f});
                break;
            case 4:
                // Nothing has really changed here, so the forced recomputation must arrive at the
                // same result.
                m.tree.mark_dirty(target);
                break;
            }
            m.tree.compute_layout(root, window, scale);

            LayoutTree fresh;
            std::map<std::uint32_t, NodeId> map;
            copy_into(m, root, fresh, map);
            // Scroll requests are inputs too: the applied values, replayed,
            // give the same result.
            for (NodeId n : m.nodes) fresh.set_scroll_position(map[n.index], m.tree.layout(n).scroll_position);
            fresh.compute_layout(map[root.index], window, scale);
            // Edits move nodes but never detach them from the root, so the map has an entry for
            // each node in the list.
            for (NodeId n : m.nodes) {
                ASSERT_EQ(m.tree.layout(n), fresh.layout(map[n.index]))
                    << "seed " << seed << ", edit " << edit << ", node " << n.index;
            }
        }
    }
}

}  // namespace
}  // namespace engine::ui::layout::test
