/*
 * Lets a test write a layout tree as one nested expression and turn it into real nodes. Chained
 * setters produce a Style, node() and leaf() wrap it in a plain description with children or a
 * measure function, and build() creates the nodes from that description and returns their ids.
 * Nothing touches a LayoutTree until build() runs, so a description can be built several times or
 * used for several children. Box and the two measure helpers serve the checks and the leaf
 * contents.
 */
#pragma once
// Compact descriptions of small layout trees for table-driven tests.
#include "engine/ui/layout/layout_tree.hpp"

#include <ostream>
#include <vector>

namespace engine::ui::layout::test {

constexpr Val px(float v) { return Val::px(v); }
constexpr Val pct(float v) { return Val::percent(v); }

// A style with chainable setters: S().w(px(10)).grow(1).
struct S {
    Style s;

    // Like the other setters, it is const and returns a changed copy. A half-finished chain can be
    // kept and extended in different ways without one use affecting another.
    S w(Val v) const { auto c = *this; c.s.width = v; return c; }
    S h(Val v) const { auto c = *this; c.s.height = v; return c; }
    S size(float width, float height) const { return w(px(width)).h(px(height)); }
    S min_w(Val v) const { auto c = *this; c.s.min_width = v; return c; }
    S min_h(Val v) const { auto c = *this; c.s.min_height = v; return c; }
    S max_w(Val v) const { auto c = *this; c.s.max_width = v; return c; }
    S max_h(Val v) const { auto c = *this; c.s.max_height = v; return c; }
    // No automatic minimum: the item may shrink below its content.
    S min_zero() const { return min_w(px(0)).min_h(px(0)); }
    S column() const { auto c = *this; c.s.flex_direction = FlexDirection::Column; return c; }
    S dir(FlexDirection d) const { auto c = *this; c.s.flex_direction = d; return c; }
    S wrap(FlexWrap v = FlexWrap::Wrap) const { auto c = *this; c.s.flex_wrap = v; return c; }
    S grow(float v) const { auto c = *this; c.s.flex_grow = v; return c; }
    S shrink(float v) const { auto c = *this; c.s.flex_shrink = v; return c; }
    S basis(Val v) const { auto c = *this; c.s.flex_basis = v; return c; }
    S justify(JustifyContent v) const { auto c = *this; c.s.justify_content = v; return c; }
    S items(AlignItems v) const { auto c = *this; c.s.align_items = v; return c; }
    S self(AlignSelf v) const { auto c = *this; c.s.align_self = v; return c; }
    S content(AlignContent v) const { auto c = *this; c.s.align_content = v; return c; }
    // The column gap comes first: it separates items along a row, while the row gap separates
    // lines.
    S gaps(float column, float row) const {
        auto c = *this;
        c.s.column_gap = px(column);
        c.s.row_gap = px(row);
        return c;
    }
    S padding(Sides v) const { auto c = *this; c.s.padding = v; return c; }
    S margin(Sides v) const { auto c = *this; c.s.margin = v; return c; }
    S border(Sides v) const { auto c = *this; c.s.border = v; return c; }
    S absolute() const { auto c = *this; c.s.position_type = PositionType::Absolute; return c; }
    // Takes the sides in the order left, top, right, bottom. Val::automatic() leaves a side unset.
    S inset(Val l, Val t, Val r, Val b) const {
        auto c = *this;
        c.s.left = l;
        c.s.top = t;
        c.s.right = r;
        c.s.bottom = b;
        return c;
    }
    S hidden() const { auto c = *this; c.s.display = Display::None; return c; }
    S overflow(Overflow v) const { auto c = *this; c.s.overflow = v; return c; }
    S ratio(float r) const { auto c = *this; c.s.aspect_ratio = r; return c; }
};

struct Tree {
    Style style;
    // A vector of the type being defined is allowed since C++17, as long as the type is complete
    // before the vector's members are used.
    std::vector<Tree> children;
    // Empty for nodes made by node(), in which case build() sets no measure function.
    MeasureFunc measure;
};

inline Tree node(const S& s, std::vector<Tree> children = {}) { return Tree{s.s, std::move(children), {}}; }
inline Tree leaf(const S& s, MeasureFunc m) { return Tree{s.s, {}, std::move(m)}; }

// Builds the tree; returns its nodes in pre-order (the root first).
inline std::vector<NodeId> build(LayoutTree& tree, const Tree& t) {
    std::vector<NodeId> order;
    const NodeId id = tree.create_node(t.style);
    // Recorded before the children are built, which is what makes the order pre-order: a root with
    // children A and C, where A holds B, gives root, A, B, C.
    order.push_back(id);
    if (t.measure) tree.set_measure(id, t.measure);
    std::vector<NodeId> kids;
    for (const Tree& c : t.children) {
        const std::vector<NodeId> sub = build(tree, c);
        // The first id of a child's list is the child itself. Only these are linked below, while
        // the whole list goes into the returned order.
        kids.push_back(sub.front());
        order.insert(order.end(), sub.begin(), sub.end());
    }
    tree.set_children(id, kids);
    return order;
}

// A node's box: position relative to its parent, and size.
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    // Compares the floats exactly. Rounded boxes are whole pixels, so no tolerance is needed.
    friend bool operator==(const Box&, const Box&) = default;
    // GoogleTest uses this to print both boxes when a comparison fails, in place of raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const Box& b) {
        return os << "{" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "}";
    }
};

inline Box box_of(const NodeLayout& l) { return {l.position.x, l.position.y, l.size.width, l.size.height}; }

// A block of fixed size inside a leaf: its narrowest and widest form alike.
inline MeasureFunc content(float width, float height) {
    // The constraints are ignored, so even a known width doesn't change the reported size.
    return [width, height](const MeasureInput&) { return Size{width, height}; };
}

// Text-like content: three 40 px words, 20 px lines; it wraps to the width
// it is given and is 40 px wide at its narrowest, 120 px at its widest.
inline Size three_words(const MeasureInput& in) {
    // Offered 100 px, it fits 100 / 40 = 2 words to a line, needs (3 + 1) / 2 = 2 lines and
    // reports 80 × 40. Without a limit it stays at 120 × 20.
    float width = 120.0f;
    if (in.known_width) width = *in.known_width;
    else if (in.available_width.kind == AvailableSpace::Kind::MinContent) width = 40.0f;
    else if (in.available_width.is_definite()) width = std::min(in.available_width.value, 120.0f);
    // Capping at 120 keeps a wide known width from counting more than three words to a line, and
    // the minimum of 1 avoids a division by zero below 40 px.
    const int per_line = std::max(1, static_cast<int>(std::min(width, 120.0f) / 40.0f));
    const int lines = (3 + per_line - 1) / per_line;
    // A known width is handed back unchanged, even if the words don't fill it: at 400 px the
    // result is 400 × 20.
    return {in.known_width ? *in.known_width : static_cast<float>(per_line) * 40.0f, 20.0f * static_cast<float>(lines)};
}

}  // namespace engine::ui::layout::test
