// The tree around the flex solver: incremental recomputation, change
// reporting, scrolling, physical-pixel rounding and rejected input.
#include "tests/engine/ui/layout/tree_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cfloat>
#include <stdexcept>

namespace engine::ui::layout::test {
namespace {

// Tests the tree's behaviour around the solver by building small trees, laying them out and
// reading back boxes, change lists and counters. Node ids come from build() in pre-order, so
// ids[0] is the root and the later indexes follow the nesting in the description. Change lists are
// searched without regard to order, and take_changed() empties the list, so tests that care about
// a single update drain it first. Expected boxes are in physical pixels: logical lengths times the
// scale, rounded at their edges.
bool listed(const std::vector<NodeId>& ids, NodeId id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// --- Incremental layout ------------------------------------------------------

class TwoRoots : public ::testing::Test {
protected:
    // Leaves both roots laid out and the change list drained, so whatever a test sees reported
    // comes from its own edit. In each row the items are 50 and 60 px wide and start at x = 0 and
    // x = 50.
    void SetUp() override {
        // Two independent windows, each a column of a measured label and a row.
        for (auto* r : {&a, &b}) {
            *r = build(tree, node(S().column().size(200, 200),
                                  {leaf(S(), [this](const MeasureInput& in) {
                                       // Counts calls for the labels of both roots together. Tests
                                       // compare it with an earlier reading, since the number of
                                       // calls in one layout is up to the solver.
                                       ++measures;
                                       return three_words(in);
                                   }),
                                   node(S().h(px(30)), {node(S().w(px(50))), node(S().w(px(60)))})}));
        }
        ASSERT_TRUE(tree.compute_layout(a[0], window, 1.0f));
        ASSERT_TRUE(tree.compute_layout(b[0], window, 1.0f));
        tree.take_changed();
    }

    LayoutTree tree;
    std::vector<NodeId> a, b;  // root, label, row, row item 1, row item 2
    Size window{800, 600};
    int measures = 0;
};

TEST_F(TwoRoots, UnchangedTreeIsNotRecomputed) {
    // The counters run on from the fixture's own layouts, so only their difference from this copy
    // means anything.
    const LayoutStats before = tree.stats();
    const int measured = measures;
    EXPECT_FALSE(tree.compute_layout(a[0], window, 1.0f));
    EXPECT_FALSE(tree.compute_layout(b[0], window, 1.0f));
    EXPECT_EQ(tree.stats().roots_computed, before.roots_computed);
    EXPECT_EQ(tree.stats().nodes_computed, before.nodes_computed);
    EXPECT_EQ(measures, measured);
    EXPECT_TRUE(tree.take_changed().empty());
}

TEST_F(TwoRoots, ChangeRecomputesOnlyItsRootAndReportsOnlyWhatMoved) {
    // Widening the first item from 50 to 70 px pushes its neighbour from x = 50 to x = 70. The
    // root and the label keep their boxes and must stay off the list, as must the other window.
    Style st = tree.style(a[3]);
    st.width = px(70);
    tree.set_style(a[3], st);
    const int measured = measures;

    EXPECT_TRUE(tree.compute_layout(a[0], window, 1.0f));
    EXPECT_FALSE(tree.compute_layout(b[0], window, 1.0f));
    // The label's subtree did not change: its cached measurements are reused.
    EXPECT_EQ(measures, measured);

    const std::vector<NodeId> changed = tree.take_changed();
    EXPECT_TRUE(listed(changed, a[3]));  // resized
    EXPECT_TRUE(listed(changed, a[4]));  // moved
    EXPECT_FALSE(listed(changed, a[0]));
    EXPECT_FALSE(listed(changed, a[1]));
    EXPECT_FALSE(listed(changed, b[3]));
    EXPECT_EQ(tree.layout(a[4]).position.x, 70);
}

TEST_F(TwoRoots, IdenticalStyleWriteMarksNothing) {
    // Writing back an equal style must not mark the tree, so callers can set styles without
    // comparing them first.
    tree.set_style(a[3], tree.style(a[3]));
    EXPECT_FALSE(tree.compute_layout(a[0], window, 1.0f));
}

TEST_F(TwoRoots, MarkDirtyRemeasuresTheLeaf) {
    const int measured = measures;
    // The tree can't see a change in what a measure function returns. mark_dirty has to drop the
    // cached measurements as well, or the label would keep its old size.
    tree.mark_dirty(a[1]);
    EXPECT_TRUE(tree.compute_layout(a[0], window, 1.0f));
    // Only growth is checked, because one layout may measure a leaf several times under different
    // constraints.
    EXPECT_GT(measures, measured);
}

TEST_F(TwoRoots, NewWindowSizeOrScaleRecomputes) {
    // The roots have fixed pixel sizes, so a new window leaves their boxes alone, yet window and
    // scale are inputs of the layout and a change in either must run it again.
    EXPECT_TRUE(tree.compute_layout(a[0], {640, 480}, 1.0f));
    EXPECT_TRUE(tree.compute_layout(b[0], window, 2.0f));
    // The second item starts at logical x = 50, which is 100 physical pixels at scale 2.
    EXPECT_EQ(tree.layout(b[4]).absolute_position.x, 100);
    EXPECT_EQ(tree.layout(b[4]).inverse_scale_factor, 0.5f);
    EXPECT_TRUE(listed(tree.take_changed(), b[4]));
}

TEST_F(TwoRoots, NewNodesAreReportedOnTheirFirstLayoutEvenAtTheOrigin) {
    // With no width and a place after the last item, the node shifts none of its siblings, so its
    // own first layout is what has to put it on the list.
    const NodeId empty = tree.create_node(S().w(px(0)).s);
    tree.add_child(a[2], empty);
    tree.compute_layout(a[0], window, 1.0f);
    EXPECT_TRUE(listed(tree.take_changed(), empty));
}

TEST_F(TwoRoots, ReparentingMovesANodeBetweenTrees) {
    // add_child takes the node out of its old parent first, so both child lists change and both
    // roots need a new layout. Appended after items of 50 and 60 px, the node lands at x = 110.
    tree.add_child(b[2], a[4]);
    EXPECT_EQ(tree.parent(a[4]), b[2]);
    EXPECT_EQ(tree.children(a[2]).size(), 1u);
    EXPECT_TRUE(tree.compute_layout(a[0], window, 1.0f));
    EXPECT_TRUE(tree.compute_layout(b[0], window, 1.0f));
    EXPECT_EQ(tree.layout(a[4]).position.x, 110);
}

TEST_F(TwoRoots, DisplayNoneHidesAndRestoresASubtree) {
    // The same Style copy is used to hide and to restore, so only the display value differs
    // between the two writes.
    Style st = tree.style(a[2]);
    st.display = Display::None;
    tree.set_style(a[2], st);
    tree.compute_layout(a[0], window, 1.0f);
    EXPECT_FALSE(tree.layout(a[2]).visible);
    // Hiding reaches the descendants although their own styles still say they are displayed.
    EXPECT_FALSE(tree.layout(a[3]).visible);
    EXPECT_EQ(tree.layout(a[3]).size, (Size{0, 0}));

    // A node added under a hidden one is hidden with it.
    const NodeId late = tree.create_node(S().size(5, 5).s);
    tree.add_child(a[3], late);
    tree.compute_layout(a[0], window, 1.0f);
    EXPECT_FALSE(tree.layout(late).visible);

    st.display = Display::Flex;
    tree.set_style(a[2], st);
    tree.compute_layout(a[0], window, 1.0f);
    EXPECT_TRUE(tree.layout(a[3]).visible);
    EXPECT_TRUE(tree.layout(late).visible);
    // The 60 px come from the item's own width and the 30 px from the row's height, so the real
    // boxes are back and not the zero sizes of the hidden state.
    EXPECT_EQ(tree.layout(a[4]).size, (Size{60, 30}));
}

// A subtree laid out on its own at the window's origin keeps every position
// when it moves under a hidden node there: only its visibility changes, and
// it must reach the whole subtree, both ways.
TEST(Visibility, SubtreeMovedUnderAHiddenNodeIsHiddenWholeAndShownWhenMovedOut) {
    LayoutTree tree;
    const Size window{800, 600};
    // host[1] is the hidden node that receives the subtree. The subtree is three levels deep, so
    // an update that stopped at its root or first child would be noticed.
    const std::vector<NodeId> host = build(tree, node(S().size(100, 100), {node(S().size(20, 20).hidden())}));
    const std::vector<NodeId> sub = build(tree, node(S().size(50, 50), {node(S().size(10, 10), {node(S().size(5, 5))})}));
    tree.compute_layout(host[0], window, 1.0f);
    tree.compute_layout(sub[0], window, 1.0f);
    // Establishes that the nodes start out visible, without which the checks after the move would
    // prove nothing.
    for (NodeId n : sub) ASSERT_TRUE(tree.layout(n).visible);

    tree.add_child(host[1], sub[0]);
    tree.compute_layout(host[0], window, 1.0f);
    for (NodeId n : sub) EXPECT_FALSE(tree.layout(n).visible) << "node " << n.index;

    // Removing the child makes it a root again, which compute_layout requires of the node it is
    // given.
    tree.remove_child(host[1], sub[0]);
    tree.compute_layout(sub[0], window, 1.0f);
    for (NodeId n : sub) EXPECT_TRUE(tree.layout(n).visible) << "node " << n.index;
    EXPECT_EQ(box_of(tree.layout(sub[2])), (Box{0, 0, 5, 5}));
}

// Percentage padding and borders follow the containing block's width even
// when the box itself neither moves nor resizes.
TEST(PercentEdges, FollowANewContainerWidthAtTheSameBox) {
    LayoutTree tree;
    // Against a 200 px wide container, 10% is 20 px and 5% is 10 px. At 300 px they become 30 px
    // and 15 px, for the absolutely positioned child as well.
    const Sides five = Sides::all(pct(5));
    const std::vector<NodeId> ids =
        build(tree, node(S().size(200, 100), {node(S().size(50, 50).padding(Sides::all(pct(10))).border(five)),
                                              node(S().absolute().size(50, 50).padding(five))}));
    tree.compute_layout(ids[0], {800, 600}, 1.0f);
    ASSERT_EQ(tree.layout(ids[1]).padding.left, 20);
    ASSERT_EQ(tree.layout(ids[1]).border.left, 10);
    ASSERT_EQ(tree.layout(ids[2]).padding.left, 10);

    // Only the container's style is written. The children's styles stay the same, so their edges
    // can change only if the layout notices the new width they are resolved against.
    tree.set_style(ids[0], S().size(300, 100).s);
    tree.compute_layout(ids[0], {800, 600}, 1.0f);
    EXPECT_EQ(tree.layout(ids[1]).padding.left, 30);
    EXPECT_EQ(tree.layout(ids[1]).border.left, 15);
    EXPECT_EQ(tree.layout(ids[2]).padding.left, 15);
    EXPECT_TRUE(listed(tree.take_changed(), ids[1]));
}

// --- Scrolling ---------------------------------------------------------------

struct ScrollCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    Overflow overflow;
    // What is passed to set_scroll_position, which may lie outside the range.
    Point requested;
    // What the layout reports after clamping to 0–50 across and 0–200 down, or 0 on an axis that
    // doesn't scroll.
    Point applied;
};

class Scroll : public ::testing::TestWithParam<ScrollCase> {};

// A 100 × 100 view over a 150 × 300 child: 50 across and 200 down to scroll.
TEST_P(Scroll, PositionIsClampedByLayout) {
    const ScrollCase& c = GetParam();
    LayoutTree tree;
    const auto ids = build(tree, node(S().column().size(100, 100).overflow(c.overflow).items(AlignItems::Start),
                                      {node(S().size(150, 300).shrink(0))}));
    // The request comes before the first layout, when no content size exists yet, so it has to be
    // stored and clamped during compute_layout.
    tree.set_scroll_position(ids[0], c.requested);
    tree.compute_layout(ids[0], {800, 600}, 1.0f);
    const NodeLayout& view = tree.layout(ids[0]);
    EXPECT_EQ(view.content_size, (Size{150, 300}));
    EXPECT_EQ(view.scroll_position, c.applied);
    // Scrolling shifts the child the opposite way. The view is a root at the origin, so the
    // relative and the absolute position agree.
    EXPECT_EQ(tree.layout(ids[1]).position, (Point{-c.applied.x, -c.applied.y}));
    EXPECT_EQ(tree.layout(ids[1]).absolute_position, (Point{-c.applied.x, -c.applied.y}));
}

// Only the vertical axis scrolls. Across, the child sticks out by 50 px, but a visible axis still
// keeps its offset at 0.
const Overflow scroll_y{OverflowAxis::Visible, OverflowAxis::Scroll};
// The last case shows that a hidden axis accepts a scroll position too: 80 is cut to 50 across but
// lies within the 200 available down.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scroll,
    ::testing::Values(ScrollCase{"within_range", scroll_y, {0, 120}, {0, 120}},
                      ScrollCase{"past_the_end", scroll_y, {0, 500}, {0, 200}},
                      ScrollCase{"largest_float_means_the_end", scroll_y, {0, FLT_MAX}, {0, 200}},
                      ScrollCase{"before_the_start", scroll_y, {0, -5}, {0, 0}},
                      ScrollCase{"visible_axis_never_scrolls", scroll_y, {30, 0}, {0, 0}},
                      ScrollCase{"both_axes_clipped", Overflow::both(OverflowAxis::Hidden), {80, 80}, {50, 80}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollUpdate, NewScrollPositionMovesChildrenWithoutResizing) {
    LayoutTree tree;
    const auto ids = build(tree, node(S().column().size(100, 100).overflow(scroll_y), {node(S().h(px(300)).shrink(0))}));
    tree.compute_layout(ids[0], {800, 600}, 1.0f);
    tree.take_changed();
    // Taken after the first layout so that the check below can show that the solver did no further
    // work.
    const auto computed = tree.stats().nodes_computed;

    tree.set_scroll_position(ids[0], {0, 40});
    // Returns true although no node is computed again: new positions count as a change even when
    // the sizes are reused.
    EXPECT_TRUE(tree.compute_layout(ids[0], {800, 600}, 1.0f));
    EXPECT_EQ(tree.stats().nodes_computed, computed);
    EXPECT_EQ(tree.layout(ids[1]).position.y, -40);
    const auto changed = tree.take_changed();
    // The view itself didn't move, but its scroll position is part of its layout, so it is
    // reported along with the child.
    EXPECT_TRUE(listed(changed, ids[0]));
    EXPECT_TRUE(listed(changed, ids[1]));
}

TEST(ScrollUpdate, ContentShorterThanTheViewStaysAtZero) {
    LayoutTree tree;
    const auto ids = build(tree, node(S().column().size(100, 100).overflow(scroll_y), {node(S().h(px(30)))}));
    // Content minus view is 30 - 100 = -70 here. The upper limit must stop at 0, or the clamp
    // would push the content down by a negative offset.
    tree.set_scroll_position(ids[0], {0, 21});
    tree.compute_layout(ids[0], {800, 600}, 1.0f);
    EXPECT_EQ(tree.layout(ids[0]).scroll_position.y, 0);
}

// --- Rounding to physical pixels ---------------------------------------------

// Five 10.3 px items with 0.7 px gaps after a 0.45 px padding: fractional
// edges everywhere.
std::vector<NodeId> fractional_row(LayoutTree& tree) {
    // The row needs 0.9 + 5 × 10.3 + 4 × 0.7 = 55.2 px of its 60, so no item shrinks and the lefts
    // step by 11 px.
    const auto item = node(S().w(px(10.3f)).h(px(7.7f)));
    return build(tree, node(S().w(px(60)).h(px(9.1f)).gaps(0.7f, 0).padding(Sides::all(px(0.45f))),
                            {item, item, item, item, item}));
}

TEST(Rounding, NeighboursShareEdgesAtEveryScale) {
    for (float scale : {1.0f, 1.25f, 1.5f, 1.75f, 2.0f}) {
        LayoutTree tree;
        const auto ids = fractional_row(tree);
        // Gaps become zero-width, so touching neighbours must keep touching.
        Style st = tree.style(ids[0]);
        st.column_gap = px(0);
        tree.set_style(ids[0], st);
        tree.compute_layout(ids[0], {800, 600}, scale);
        // ids[0] is the row, so the pairs start at 1, and the last item has no right-hand
        // neighbour.
        for (std::size_t i = 1; i + 1 < ids.size(); ++i) {
            const NodeLayout& l = tree.layout(ids[i]);
            const NodeLayout& next = tree.layout(ids[i + 1]);
            // Holds exactly because edges are rounded, not widths. At scale 1.25 the first item
            // spans 0.5625 to 13.4375, which rounds to 1 and 13, a width of 12. Rounding the width
            // of 12.875 itself would give 13 and overlap the next item by a pixel.
            EXPECT_EQ(l.absolute_position.x + l.size.width, next.absolute_position.x) << "scale " << scale;
            // The relative position is the difference of two rounded edges, not a rounded
            // difference, so adding the positions up again gives the absolute one.
            EXPECT_EQ(l.position.x, l.absolute_position.x - tree.layout(ids[0]).absolute_position.x);
        }
    }
}

TEST(Rounding, EdgesRoundFromTheirExactPositions) {
    const struct {
        float scale;
        std::array<float, 5> left;
        std::array<float, 5> width;
    } cases[] = {
        // Exact lefts (logical): 0.45, 11.45, 22.45, 33.45, 44.45; width 10.3.
        {1.25f, {1, 14, 28, 42, 56}, {12, 13, 13, 13, 12}},
        {1.5f, {1, 17, 34, 50, 67}, {15, 16, 15, 16, 15}},
    };
    for (const auto& c : cases) {
        LayoutTree tree;
        const auto ids = fractional_row(tree);
        tree.compute_layout(ids[0], {800, 600}, c.scale);
        for (std::size_t i = 0; i < 5; ++i) {
            const NodeLayout& l = tree.layout(ids[i + 1]);
            EXPECT_EQ(l.absolute_position.x, c.left[i]) << "scale " << c.scale << ", item " << i;
            EXPECT_EQ(l.size.width, c.width[i]) << "scale " << c.scale << ", item " << i;
            EXPECT_FLOAT_EQ(l.inverse_scale_factor, 1.0f / c.scale);
        }
    }
}

// The parent's left edge moves by less than the child's own window position
// can show (1000.5 either way), yet it rounds to the next pixel: the child's
// position relative to the parent must follow.
TEST(Rounding, ChildPositionFollowsItsParentsRoundedEdge) {
    LayoutTree tree;
    // The margin places the parent at x and the padding places the child at 1000 + x.
    const auto parent_at = [](float x) {
        return S().size(2000, 50).margin({px(x), px(0), px(0), px(0)}).padding({px(1000), px(0), px(0), px(0)});
    };
    // The largest float under one half rounds down to 0. Added to 1000 it is too close to 0.5 for
    // a float to tell apart, so the child's sum is 1000.5 in both layouts.
    const float below_half = std::nextafter(0.5f, 0.0f);
    const std::vector<NodeId> ids =
        build(tree, node(S().size(3000, 100), {node(parent_at(below_half), {node(S().size(10, 10))})}));
    tree.compute_layout(ids[0], {4000, 600}, 1.0f);
    ASSERT_EQ(tree.layout(ids[1]).absolute_position.x, 0);
    ASSERT_EQ(tree.layout(ids[2]).position.x, 1001);

    tree.set_style(ids[1], parent_at(0.5f).s);
    tree.compute_layout(ids[0], {4000, 600}, 1.0f);
    ASSERT_EQ(tree.layout(ids[1]).absolute_position.x, 1);
    EXPECT_EQ(tree.layout(ids[2]).absolute_position.x, 1001);
    // The child's edge stays at 1001 while the parent's goes from 0 to 1, so the relative position
    // drops from 1001 to 1000. An update that skipped the child because its own place looked
    // unchanged would leave 1001 here.
    EXPECT_EQ(tree.layout(ids[2]).position.x, 1000);
}

// A subtree laid out on its own at one scale and then moved, at the same
// logical place, into a tree laid out at another takes that tree's scale.
TEST(Rounding, SubtreeMovedIntoATreeOfAnotherScaleTakesItsScale) {
    LayoutTree tree;
    const std::vector<NodeId> host = build(tree, node(S().size(100, 100)));
    const std::vector<NodeId> sub = build(tree, node(S().size(50, 50), {node(S().size(10, 10))}));
    // The two roots share a tree but not a scale, so the scale belongs to each root's layout.
    tree.compute_layout(host[0], {800, 600}, 2.0f);
    tree.compute_layout(sub[0], {800, 600}, 1.0f);
    ASSERT_EQ(tree.layout(sub[1]).size, (Size{10, 10}));

    tree.add_child(host[0], sub[0]);
    tree.compute_layout(host[0], {800, 600}, 2.0f);
    // The logical sizes of 50 and 10 px stay the same, so the change of scale alone must cause the
    // boxes to be written again, down to the grandchild.
    EXPECT_EQ(tree.layout(sub[0]).size, (Size{100, 100}));
    EXPECT_EQ(tree.layout(sub[1]).size, (Size{20, 20}));
    EXPECT_EQ(tree.layout(sub[1]).inverse_scale_factor, 0.5f);
}

TEST(Rounding, BorderAndPaddingRoundByTheirEdges) {
    LayoutTree tree;
    const auto ids =
        build(tree, node(S().size(20, 20).border(Sides::all(px(1))).padding(Sides::all(px(0.6f)))));
    tree.compute_layout(ids[0], {800, 600}, 1.5f);
    const NodeLayout& l = tree.layout(ids[0]);
    // The rounded parts add up to the box: 2 + 0 on the left, 1 + 1 on the right and 28 - 2 = 26
    // for the content make 30. Rounding each thickness separately would break that sum.
    EXPECT_EQ(l.size, (Size{30, 30}));
    EXPECT_EQ(l.border.left, 2);     // 1.5 rounds to 2
    EXPECT_EQ(l.border.right, 1);    // the right border's inner edge is at 28.5 -> 29
    EXPECT_EQ(l.padding.left, 0);    // 2.4 rounds back to 2
    EXPECT_EQ(l.padding.right, 1);   // 27.6 -> 28 against 29
}

// --- Tree editing and rejected input ----------------------------------------

TEST(TreeEditing, RemovedNodeHandlesAreRejected) {
    LayoutTree tree;
    const NodeId n = tree.create_node();
    tree.remove_node(n);
    // contains() answers for a dead handle, whereas layout() and set_style() throw.
    EXPECT_FALSE(tree.contains(n));
    EXPECT_THROW(tree.layout(n), std::invalid_argument);
    EXPECT_THROW(tree.set_style(n, Style{}), std::invalid_argument);
    // The slot is reused under a new generation; the old handle stays dead.
    const NodeId reused = tree.create_node();
    EXPECT_EQ(reused.index, n.index);
    EXPECT_FALSE(tree.contains(n));
    EXPECT_TRUE(tree.contains(reused));
}

TEST(TreeEditing, CyclesAndDuplicatesAreRejected) {
    LayoutTree tree;
    const NodeId a = tree.create_node();
    const NodeId b = tree.create_node();
    tree.add_child(a, b);
    // b already lies under a, so the first call would close a loop, and the second is the shortest
    // loop of all. Walks up the parents rely on there being none.
    EXPECT_THROW(tree.add_child(b, a), std::invalid_argument);
    EXPECT_THROW(tree.add_child(a, a), std::invalid_argument);
    const NodeId c = tree.create_node();
    const std::vector<NodeId> twice{c, c};
    EXPECT_THROW(tree.set_children(a, twice), std::invalid_argument);
    // The rejected call must leave the old child list as it was, with b still in it.
    EXPECT_EQ(tree.children(a).size(), 1u);
}

TEST(TreeEditing, LayoutNeedsARootAndAPositiveScale) {
    LayoutTree tree;
    const NodeId a = tree.create_node();
    const NodeId b = tree.create_node();
    tree.add_child(a, b);
    EXPECT_THROW(tree.compute_layout(b, {100, 100}, 1.0f), std::invalid_argument);
    EXPECT_THROW(tree.compute_layout(a, {100, 100}, 0.0f), std::invalid_argument);
    // Comparisons with NaN are false, so a guard written as scale <= 0 would let it through. The
    // condition has to ask for scale > 0.
    EXPECT_THROW(tree.compute_layout(a, {100, 100}, std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
}

TEST(TreeEditing, RemovingANodeOrphansItsChildrenAsRoots) {
    LayoutTree tree;
    const auto ids = build(tree, node(S().size(100, 100), {node(S().w(px(50)), {node(S().size(10, 10))})}));
    // Removes the middle node of a chain of three. Its child is not destroyed with it: the handle
    // stays valid, has no parent and can be laid out as a root.
    tree.remove_node(ids[1]);
    EXPECT_TRUE(tree.children(ids[0]).empty());
    EXPECT_FALSE(tree.parent(ids[2]).has_value());
    EXPECT_TRUE(tree.compute_layout(ids[2], {800, 600}, 1.0f));
    EXPECT_EQ(tree.layout(ids[2]).size, (Size{10, 10}));
}

TEST(TreeEditing, UnboundedWindowGivesTheRootItsNaturalSize) {
    LayoutTree tree;
    const auto ids = build(tree, node(S(), {node(S().size(30, 10)), node(S().size(20, 15))}));
    // Infinity stands for no limit on that axis. The automatic root then takes its content's size:
    // 30 + 20 = 50 wide and as tall as the taller child, 15.
    const float unbounded = std::numeric_limits<float>::infinity();
    tree.compute_layout(ids[0], {unbounded, unbounded}, 1.0f);
    EXPECT_EQ(tree.layout(ids[0]).size, (Size{50, 15}));
}

// Nodes are stored in blocks: a tree spanning several of them, with slots
// freed and reused in the middle, keeps every node's own data.
TEST(TreeEditing, ManyNodesAcrossStorageBlocksKeepTheirData) {
    LayoutTree tree;
    // The width of 100 px holds ten 10 px items to a line. The height stays automatic, so it shows
    // the sum of the lines.
    const NodeId root = tree.create_node(S().w(px(100)).wrap().s);
    std::vector<NodeId> kids;
    for (int i = 0; i < 300; ++i) {
        // Heights cycle through 1 to 7, so any ten consecutive items include one of 7 px.
        kids.push_back(tree.create_node(S().size(10, static_cast<float>(1 + i % 7)).s));
        tree.add_child(root, kids.back());
    }
    for (int i = 100; i < 110; ++i) tree.remove_node(kids[i]);
    for (int i = 100; i < 110; ++i) {
        kids[i] = tree.create_node(S().size(10, static_cast<float>(1 + i % 7)).s);
        // The replacements are appended, so they form the last line instead of the eleventh. That
        // line too holds ten consecutive heights and is 7 px tall.
        tree.add_child(root, kids[i]);
    }
    ASSERT_TRUE(tree.compute_layout(root, {800, 600}, 1.0f));
    // Ten to a line; the 300 children fill 30 lines, each as tall as its
    // tallest item (7).
    EXPECT_EQ(tree.layout(root).size, (Size{100, 210}));
    const auto kept = tree.children(root);
    ASSERT_EQ(kept.size(), 300u);
    // Steps through the children in tree order, not in the order of kids, since the two differ
    // after the replacement. Child 37, for example, is at x = 10 × 7 = 70 and y = 7 × 3 = 21.
    for (std::size_t i = 0; i < kept.size(); i += 37) {
        const NodeLayout& l = tree.layout(kept[i]);
        EXPECT_EQ(l.position, (Point{static_cast<float>(10 * (i % 10)), static_cast<float>(7 * (i / 10))})) << i;
        EXPECT_EQ(tree.style(kept[i]).width, px(10));
    }
    // One of the recreated nodes: 105 is divisible by 7, so its height is 1, whatever the slot
    // held before.
    EXPECT_EQ(tree.layout(kids[105]).size, (Size{10, 1.0f + 105 % 7}));
}

}  // namespace
}  // namespace engine::ui::layout::test
