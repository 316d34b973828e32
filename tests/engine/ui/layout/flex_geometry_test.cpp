// Small trees with the boxes a browser gives for the same flexbox markup
// (box-sizing: border-box), laid out at scale factor 1.
#include "tests/engine/ui/layout/tree_builder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

namespace engine::ui::layout::test {
namespace {

// Builds small flexbox trees, lays each out and compares the resulting boxes with fixed numbers.
// Every test goes through lay_out, which turns a tree description into a fresh LayoutTree,
// computes it against a window and returns one box per node, the root at index 0 and its
// descendants after it. The table of GeometryCase values compares the whole list of boxes, while
// the later tests loop over short local tables and look only at the children or at one coordinate.
// No state passes between cases, so their order doesn't matter.
struct GeometryCase {
    std::string name;
    Tree tree;
    // Each box is x, y, width, height. The root's position is in the window, a descendant's is
    // relative to its parent's border box: in
    // auto_width_absolute_box_is_never_narrower_than_its_content the absolute box sits at 7, 45
    // and its child is still expected at 0, 0. Hidden nodes keep their entry as an all-zero box,
    // so every node in the tree needs one here.
    std::vector<Box> expected;  // pre-order, root first
    // Last member with a default, so a case may leave it out. It matters where the root is sized
    // or placed by the window: with 800 × 600, a 100 × 50 root held 10 px from the right and
    // bottom lands at 800 - 10 - 100 = 690 and 600 - 10 - 50 = 540.
    Size window{1000.0f, 1000.0f};
};

// Boxes are stored by value in the returned vector, so they outlive the local tree, which is
// destroyed on return. A caller that wants the computed tree itself passes its own through keep.
std::vector<Box> lay_out(const Tree& t, Size window, LayoutTree* keep = nullptr) {
    LayoutTree local;
    LayoutTree& tree = keep ? *keep : local;
    // The order of ids decides the order of the result: the first one is the root handed to
    // compute_layout, and the tests index the boxes by the same order. The list must not be empty,
    // as front() is called on it.
    const std::vector<NodeId> ids = build(tree, t);
    // Layout has to run before any box is read. At scale factor 1 a layout pixel is a px unit, and
    // the expected boxes lie on whole pixels: shares of 153.33 and 306.67 in a 460 px row come out
    // as 153 and 307, still meeting without a gap and ending at 460.
    tree.compute_layout(ids.front(), window, 1.0f);
    std::vector<Box> out;
    for (NodeId id : ids) out.push_back(box_of(tree.layout(id)));
    return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GeometryCase. Without it, a failing case would be printed as raw bytes instead of its name.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class FlexGeometry : public ::testing::TestWithParam<GeometryCase> {};

// Comparing the vectors in one go also fails on a wrong number of boxes, so a case can't pass with
// a node left out of its expected list.
TEST_P(FlexGeometry, MatchesBrowserBoxes) {
    const GeometryCase& c = GetParam();
    EXPECT_EQ(lay_out(c.tree, c.window), c.expected);
}

// Sides are listed left, right, top, bottom. The inset() calls below use another order: left, top,
// right, bottom. Swapping the two still compiles, since both take four lengths, and only shows up
// as a wrong box.
Sides left_right(float l, float r) { return {px(l), px(r), px(0), px(0)}; }

// Each entry is a name, a tree, its boxes and sometimes a window. Many items call min_zero() or
// set a minimum of 0 to switch off the automatic minimum, which otherwise keeps an item at least
// as large as its content. The clearest pair is the two zero_basis_grow_item cases: a 200 px child
// in a column with 70 px left makes its parent 200 px high with the automatic minimum, and leaves
// it at 70 px with min_h(px(0)).
std::vector<GeometryCase> geometry_cases() {
    // Three of these are 120 px long, so in the 100 px column of column_wrap_starts_a_new_column
    // only two fit and the third opens a column at x = 40.
    const auto item40 = node(S().size(40, 40));
    // Two of these need 120 px, more than the 100 px row they are used in, so each gets its own
    // line. With wrap-reverse the first line lies at the bottom, at y = 100 - 20 = 80, and the
    // second above it at 60.
    const auto item60x20 = node(S().size(60, 20));
    // Shrinking weighs each factor by the inner base size. With 200 px to take away, an item 200
    // px wide with 80 px of padding weighs 120 against its sibling's 200, so it loses 200 * 120 /
    // 320 = 75 and ends at 125, the sibling at 75. An item that hits a limit is frozen and the
    // rest is shared again: bases of 77 and 92 in 100 px would give the first about 45.6, its 35%
    // maximum holds it at 35, and the second takes 65.
    return {
        {"grow_shares_free_space_by_factor",
         node(S().size(300, 100), {node(S().basis(px(0)).grow(1)), node(S().basis(px(0)).grow(2))}),
         {{0, 0, 300, 100}, {0, 0, 100, 100}, {100, 0, 200, 100}}},
        {"grow_freezes_item_at_its_max",
         node(S().size(300, 50), {node(S().basis(px(0)).grow(1).max_w(px(50))), node(S().basis(px(0)).grow(1))}),
         {{0, 0, 300, 50}, {0, 0, 50, 50}, {50, 0, 250, 50}}},
        {"grow_freezes_item_at_its_min",
         node(S().size(300, 50), {node(S().basis(px(0)).grow(1).min_w(px(200))), node(S().basis(px(0)).grow(1))}),
         {{0, 0, 300, 50}, {0, 0, 200, 50}, {200, 0, 100, 50}}},
        {"grow_shares_free_space_from_a_base_size_below_the_min",
         node(S().size(460, 50), {node(S().grow(1).min_zero().min_w(px(134))), node(S().grow(2).min_zero())}),
         {{0, 0, 460, 50}, {0, 0, 153, 50}, {153, 0, 307, 50}}},
        {"shrink_weighs_a_base_size_above_the_max",
         node(S().size(100, 50), {node(S().w(px(77)).max_w(pct(35)).min_zero()), node(S().w(px(92)).min_zero())}),
         {{0, 0, 100, 50}, {0, 0, 35, 50}, {35, 0, 65, 50}}},
        {"max_width_in_percent",
         node(S().size(200, 100), {node(S().grow(1).max_w(pct(25)))}),
         {{0, 0, 200, 100}, {0, 0, 50, 100}}},
        {"shrink_weighted_by_base_size",
         node(S().size(200, 50), {node(S().w(px(300))), node(S().w(px(100)))}),
         {{0, 0, 200, 50}, {0, 0, 150, 50}, {150, 0, 50, 50}}},
        {"shrink_stops_at_min_and_passes_the_rest_on",
         node(S().size(200, 50), {node(S().w(px(300)).min_w(px(250))), node(S().w(px(100)))}),
         {{0, 0, 200, 50}, {0, 0, 250, 50}, {250, 0, 0, 50}}},
        {"shrink_zero_keeps_its_size",
         node(S().size(200, 50), {node(S().w(px(150)).shrink(0)), node(S().w(px(150)))}),
         {{0, 0, 200, 50}, {0, 0, 150, 50}, {150, 0, 50, 50}}},
        {"shrink_weighs_content_box_not_padding",
         node(S().size(200, 50), {node(S().w(px(200)).padding(left_right(40, 40))), node(S().w(px(200)))}),
         {{0, 0, 200, 50}, {0, 0, 125, 50}, {125, 0, 75, 50}}},
        {"basis_overrides_width",
         node(S().size(400, 50), {node(S().w(px(100)).basis(px(200))), node(S().basis(px(100)))}),
         {{0, 0, 400, 50}, {0, 0, 200, 50}, {200, 0, 100, 50}}},
        {"percent_sizes_of_a_definite_container",
         node(S().size(400, 100), {node(S().w(pct(25))), node(S().w(pct(50)).h(pct(50)))}),
         {{0, 0, 400, 100}, {0, 0, 100, 100}, {100, 0, 200, 50}}},
        {"percent_basis_of_an_automatic_height_asks_for_the_content_height",
         node(S().column().w(px(100)),
              {node(S().basis(pct(10)).h(px(62)).min_zero(), {node(S().size(10, 105).shrink(0))})}),
         {{0, 0, 100, 105}, {0, 0, 100, 105}, {0, 0, 10, 105}}},
        {"percent_basis_counts_as_automatic_while_the_content_decides_the_width",
         node(S().absolute(), {node(S().basis(pct(10)).size(137, 10).min_zero())}),
         {{0, 0, 137, 10}, {0, 0, 14, 10}}},
        {"percent_of_an_indefinite_height_behaves_as_auto",
         node(S().column().w(px(300)), {node(S().w(px(100)).h(pct(50))), node(S().h(px(40)))}),
         {{0, 0, 300, 40}, {0, 0, 100, 0}, {0, 0, 300, 40}}},
        {"percent_of_an_indefinite_height_two_levels_down_behaves_as_auto",
         node(S().column().w(px(300)),
              {node(S().column(), {node(S().w(px(100)).h(pct(50))), node(S().h(px(40)))})}),
         {{0, 0, 300, 40}, {0, 0, 300, 40}, {0, 0, 100, 0}, {0, 0, 300, 40}}},
        {"percent_width_refers_to_a_content_sized_parents_final_width",
         node(S().absolute().column(), {node(S().size(120, 10)), node(S().w(pct(50)).h(px(10)))}),
         {{0, 0, 120, 20}, {0, 0, 120, 10}, {0, 10, 60, 10}}},
        {"percent_padding_refers_to_a_content_sized_parents_final_width",
         node(S().absolute(), {node(S().w(px(100)).padding({px(0), px(0), pct(10), px(0)}), {node(S().size(20, 20))})}),
         {{0, 0, 100, 30}, {0, 0, 100, 30}, {0, 10, 20, 20}}},
        {"percent_height_that_cannot_resolve_keeps_the_item_from_stretching",
         node(S().w(px(200)), {node(S().w(px(50)).h(pct(25)), {node(S().size(10, 30))}), node(S().size(50, 80))}),
         {{0, 0, 200, 80}, {0, 0, 50, 30}, {0, 0, 10, 30}, {50, 0, 50, 80}}},
        {"stretched_item_gives_its_children_a_definite_height",
         node(S().w(px(200)), {node(S().w(px(50)), {node(S().w(px(10)).h(pct(100)))}), node(S().size(50, 50))}),
         {{0, 0, 200, 50}, {0, 0, 50, 50}, {0, 0, 10, 50}, {50, 0, 50, 50}}},
        {"flexed_item_of_a_definite_column_gives_its_children_a_definite_height",
         node(S().column().size(100, 100),
              {node(S().basis(px(0)).grow(1).min_h(px(0)), {node(S().w(px(10)).h(pct(50)))})}),
         {{0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 10, 50}}},
        {"wrap_into_lines_with_gaps",
         node(S().w(px(250)).wrap().gaps(10, 20).content(AlignContent::Start),
              {node(S().size(100, 30)), node(S().size(100, 30)), node(S().size(100, 30))}),
         {{0, 0, 250, 80}, {0, 0, 100, 30}, {110, 0, 100, 30}, {0, 50, 100, 30}}},
        {"column_wrap_starts_a_new_column",
         node(S().column().h(px(100)).wrap().content(AlignContent::Start), {item40, item40, item40}),
         {{0, 0, 80, 100}, {0, 0, 40, 40}, {0, 40, 40, 40}, {40, 0, 40, 40}}},
        {"wrap_reverse_stacks_lines_from_the_bottom",
         node(S().size(100, 100).wrap(FlexWrap::WrapReverse).content(AlignContent::Start), {item60x20, item60x20}),
         {{0, 0, 100, 100}, {0, 80, 60, 20}, {0, 60, 60, 20}}},
        {"row_reverse_starts_at_the_right",
         node(S().size(360, 40).dir(FlexDirection::RowReverse), {item40, item40, item40}),
         {{0, 0, 360, 40}, {320, 0, 40, 40}, {280, 0, 40, 40}, {240, 0, 40, 40}}},
        {"column_reverse_starts_at_the_bottom",
         node(S().size(40, 360).dir(FlexDirection::ColumnReverse), {item40, item40}),
         {{0, 0, 40, 360}, {0, 320, 40, 40}, {0, 280, 40, 40}}},
        {"column_justify_end",
         node(S().size(40, 360).column().justify(JustifyContent::End), {item40, item40}),
         {{0, 0, 40, 360}, {0, 280, 40, 40}, {0, 320, 40, 40}}},
        {"negative_margins_pull_and_stretch",
         node(S().size(300, 50),
              {node(S().w(px(100)).margin({px(0), px(-10), px(0), px(0)})),
               node(S().w(px(100)).margin({px(-20), px(0), px(-5), px(0)}))}),
         {{0, 0, 300, 50}, {0, 0, 100, 50}, {70, -5, 100, 55}}},
        {"padding_and_border_inset_the_content",
         node(S().size(200, 100).padding(Sides::all(px(10))).border(Sides::all(px(5))), {node(S().grow(1))}),
         {{0, 0, 200, 100}, {15, 15, 170, 70}}},
        {"percent_margin_and_padding_refer_to_the_width",
         node(S().size(200, 100),
              {node(S().grow(1).padding({px(0), px(0), pct(10), px(0)}),
                    {node(S().w(px(50)).margin({pct(10), px(0), px(0), px(0)}))})}),
         {{0, 0, 200, 100}, {0, 0, 200, 100}, {20, 20, 50, 80}}},
        {"non_finite_lengths_count_as_auto",
         node(S().size(200, 100), {node(S().w(px(std::numeric_limits<float>::quiet_NaN()))), node(S().w(px(30)))}),
         {{0, 0, 200, 100}, {0, 0, 0, 100}, {0, 0, 30, 100}}},
        {"auto_margins_centre_an_item",
         node(S().size(300, 100), {node(S().size(50, 50).margin(Sides::all(Val::automatic())))}),
         {{0, 0, 300, 100}, {125, 25, 50, 50}}},
        {"auto_margin_pushes_items_to_the_end",
         node(S().size(300, 100),
              {node(S().size(50, 50).margin({Val::automatic(), px(0), px(0), px(0)})), node(S().size(50, 50))}),
         {{0, 0, 300, 100}, {200, 0, 50, 50}, {250, 0, 50, 50}}},
        {"display_none_takes_no_space_and_hides_its_children",
         node(S().size(300, 50),
              {node(S().w(px(100))), node(S().w(px(100)).hidden(), {node(S().size(10, 10))}), node(S().w(px(100)))}),
         {{0, 0, 300, 50}, {0, 0, 100, 50}, {0, 0, 0, 0}, {0, 0, 0, 0}, {100, 0, 100, 50}}},
        {"absolute_children_against_the_padding_box",
         node(S().size(200, 100)
                  .padding(Sides::all(px(10)))
                  .border(Sides::all(px(5)))
                  .justify(JustifyContent::Center)
                  .items(AlignItems::Center),
              {node(S().absolute().inset(px(10), px(5), px(20), Val::automatic()).h(px(30))),
               node(S().absolute().inset(Val::automatic(), Val::automatic(), px(0), px(0)).size(50, 20)),
               node(S().absolute().size(20, 20)),
               node(S().absolute().inset(px(0), px(0), Val::automatic(), Val::automatic()).w(pct(50)).h(px(10)))}),
         {{0, 0, 200, 100}, {15, 10, 160, 30}, {145, 75, 50, 20}, {90, 40, 20, 20}, {5, 5, 95, 10}}},
        {"auto_width_absolute_box_is_never_narrower_than_its_content",
         node(S().size(0, 100),
              {node(S().absolute().inset(px(7), Val::automatic(), Val::automatic(), px(17)).min_zero(),
                    {leaf(S().min_zero(), content(55, 38))})}),
         {{0, 0, 0, 100}, {7, 45, 55, 38}, {0, 0, 55, 38}}},
        {"auto_height_absolute_box_takes_its_content_height_past_the_bottom",
         node(S().size(100, 100),
              {node(S().absolute().inset(Val::automatic(), px(94), Val::automatic(), Val::automatic()).column()
                        .min_zero(),
                    {leaf(S().min_zero(), content(20, 61))})}),
         {{0, 0, 100, 100}, {0, 94, 20, 61}, {0, 0, 20, 61}}},
        {"absolute_box_without_insets_has_room_from_its_place_to_the_far_edge",
         node(S().size(100, 100).padding(left_right(20, 10)),
              {node(S().absolute().wrap(), {node(S().size(50, 10)), node(S().size(50, 10))})}),
         {{0, 0, 100, 100}, {20, 0, 80, 20}, {0, 0, 50, 10}, {0, 10, 50, 10}}},
        {"centred_absolute_box_without_insets_has_room_to_the_nearer_edge_each_way",
         node(S().size(100, 100).padding(left_right(20, 10)).justify(JustifyContent::Center),
              {node(S().absolute().wrap(), {node(S().size(50, 10)), node(S().size(50, 10))})}),
         {{0, 0, 100, 100}, {10, 0, 90, 20}, {0, 0, 50, 10}, {0, 10, 50, 10}}},
        {"absolute_child_centred_by_auto_margins_between_insets",
         node(S().size(200, 100),
              {node(S().absolute().inset(px(0), px(0), px(0), px(0)).size(50, 20).margin(Sides::all(Val::automatic())))}),
         {{0, 0, 200, 100}, {75, 40, 50, 20}}},
        {"nested_column_inside_row",
         node(S().size(300, 200),
              {node(S().column().w(px(100)), {node(S().h(px(50))), node(S().grow(1))}), node(S().grow(1))}),
         {{0, 0, 300, 200}, {0, 0, 100, 200}, {0, 0, 100, 50}, {0, 50, 100, 150}, {100, 0, 200, 200}}},
        {"unstretched_item_takes_its_content_height_and_overflows",
         node(S().size(450, 120).items(AlignItems::Start),
              {node(S().column().min_zero(), {node(S().h(px(78)).min_zero()), leaf(S().min_zero(), content(11, 67))})}),
         {{0, 0, 450, 120}, {0, 0, 11, 145}, {0, 0, 11, 78}, {0, 78, 11, 67}}},
        {"item_of_a_wrap_line_takes_its_content_height_and_overflows",
         node(S().size(200, 50).wrap(),
              {node(S().column().min_zero(), {node(S().h(px(78)).min_zero()), leaf(S().min_zero(), content(11, 67))})}),
         {{0, 0, 200, 50}, {0, 0, 11, 145}, {0, 0, 11, 78}, {0, 78, 11, 67}}},
        {"unstretched_item_is_never_narrower_than_its_content",
         node(S().column().size(100, 100).items(AlignItems::Start),
              {node(S().min_zero(), {leaf(S().min_zero(), content(80, 10)), leaf(S().min_zero(), content(70, 10))})}),
         {{0, 0, 100, 100}, {0, 0, 150, 10}, {0, 0, 80, 10}, {80, 0, 70, 10}}},
        {"automatic_minimum_keeps_content_whole",
         node(S().size(100, 50), {node(S(), {node(S().w(px(100)).shrink(0))}), node(S().w(px(100)))}),
         {{0, 0, 100, 50}, {0, 0, 100, 50}, {0, 0, 100, 50}, {100, 0, 0, 50}}},
        {"clipping_item_may_shrink_below_its_content",
         node(S().size(100, 50),
              {node(S().overflow(Overflow::both(OverflowAxis::Clip)), {node(S().w(px(100)).shrink(0))}),
               node(S().w(px(100)))}),
         {{0, 0, 100, 50}, {0, 0, 50, 50}, {0, 0, 100, 50}, {50, 0, 50, 50}}},
        {"zero_basis_grow_item_without_min_height_keeps_its_content_height",
         node(S().column().size(100, 100),
              {node(S().h(px(30)).shrink(0)), node(S().basis(px(0)).grow(1), {node(S().h(px(200)).shrink(0))})}),
         {{0, 0, 100, 100}, {0, 0, 100, 30}, {0, 30, 100, 200}, {0, 0, 0, 200}}},
        {"zero_basis_grow_item_with_min_height_zero_fills_the_rest",
         node(S().column().size(100, 100),
              {node(S().h(px(30)).shrink(0)),
               node(S().basis(px(0)).grow(1).min_h(px(0)), {node(S().h(px(200)).shrink(0))})}),
         {{0, 0, 100, 100}, {0, 0, 100, 30}, {0, 30, 100, 70}, {0, 0, 0, 200}}},
        {"measured_text_wraps_to_the_room_it_gets",
         node(S().w(px(100)).items(AlignItems::Start), {leaf(S(), three_words)}),
         {{0, 0, 100, 40}, {0, 0, 100, 40}}},
        {"measured_text_stops_shrinking_at_its_longest_word",
         node(S().w(px(30)).items(AlignItems::Start), {leaf(S(), three_words)}),
         {{0, 0, 30, 60}, {0, 0, 40, 60}}},
        {"measured_text_wraps_to_the_min_width_it_is_held_to",
         node(S().column().w(px(30)).items(AlignItems::Start), {leaf(S().min_w(px(120)), three_words)}),
         {{0, 0, 30, 20}, {0, 0, 120, 20}}},
        {"measured_text_stretched_in_a_column",
         node(S().column().w(px(100)), {leaf(S(), three_words)}),
         {{0, 0, 100, 40}, {0, 0, 100, 40}}},
        {"broken_measurement_counts_as_empty_content",
         node(S().w(px(100)).items(AlignItems::Start),
              {leaf(S(), [](const MeasureInput&) { return Size{std::numeric_limits<float>::quiet_NaN(), -5}; }),
               node(S().size(10, 10))}),
         {{0, 0, 100, 10}, {0, 0, 0, 0}, {0, 0, 10, 10}}},
        {"relative_insets_shift_without_moving_siblings",
         node(S().size(300, 50),
              {node(S().w(px(100)).inset(px(10), px(-2), Val::automatic(), Val::automatic())), node(S().w(px(100))),
               node(S().w(px(50)).inset(Val::automatic(), Val::automatic(), px(5), Val::automatic()))}),
         {{0, 0, 300, 50}, {10, -2, 100, 50}, {100, 0, 100, 50}, {195, 0, 50, 50}}},
        {"aspect_ratio_derives_the_missing_side",
         node(S().size(300, 300).items(AlignItems::Start), {node(S().w(px(100)).ratio(2.0f))}),
         {{0, 0, 300, 300}, {0, 0, 100, 50}}},
        {"root_insets_place_it_in_the_window",
         node(S().absolute().inset(Val::automatic(), Val::automatic(), px(10), px(10)).size(100, 50)),
         {{690, 540, 100, 50}},
         {800, 600}},
        {"root_percentages_refer_to_the_window",
         node(S().w(pct(50)).h(pct(100)), {node(S().w(pct(50)))}),
         {{0, 0, 400, 600}, {0, 0, 200, 600}},
         {800, 600}},
        {"auto_sized_root_shrinks_to_fit",
         node(S().absolute().inset(px(30), px(40), Val::automatic(), Val::automatic()).column().min_w(px(120)),
              {node(S().size(60, 20)), node(S().size(200, 20))}),
         {{30, 40, 200, 40}, {0, 0, 60, 20}, {0, 20, 200, 20}}},
        {"content_sized_row_measures_a_flexible_item_by_its_content_not_its_basis",
         node(S().absolute(), {node(S().basis(px(100)).grow(1).min_zero(), {leaf(S().min_zero(), content(50, 10))})}),
         {{0, 0, 50, 10}, {0, 0, 50, 10}, {0, 0, 50, 10}}},
        {"content_sized_row_keeps_the_basis_an_item_may_not_shrink_below",
         node(S().absolute(), {node(S().basis(px(100)).shrink(0).min_zero(), {leaf(S().min_zero(), content(50, 10))})}),
         {{0, 0, 100, 10}, {0, 0, 100, 10}, {0, 0, 50, 10}}},
        {"content_sized_row_keeps_the_basis_an_item_may_not_grow_past",
         node(S().absolute(), {node(S().basis(px(30)).min_zero(), {leaf(S().min_zero(), content(50, 10))})}),
         {{0, 0, 30, 10}, {0, 0, 30, 10}, {0, 0, 30, 10}}},
        {"content_sized_row_at_its_narrowest_measures_an_unshrinkable_item_at_its_narrowest",
         node(S().size(0, 100), {node(S().absolute().min_zero(), {leaf(S().shrink(0).min_zero(), three_words)})}),
         {{0, 0, 0, 100}, {0, 0, 40, 20}, {0, 0, 120, 20}}},
        {"content_sized_wrapping_row_fills_the_room_it_wraps_in",
         node(S().absolute().wrap(), {node(S().size(100, 10)), node(S().size(100, 10)), node(S().size(100, 10))}),
         {{0, 0, 250, 20}, {0, 0, 100, 10}, {100, 0, 100, 10}, {0, 10, 100, 10}},
         {250, 1000}},
        {"auto_width_root_fits_the_window_and_shrinks_its_row",
         node(S().absolute(), {leaf(S(), three_words), leaf(S(), three_words)}),
         {{0, 0, 100, 60}, {0, 0, 50, 60}, {50, 0, 50, 60}},
         {100, 400}},
    };
}

// The case name becomes the last part of the test name, so it must be unique in the table and hold
// only letters, digits and underscores; GoogleTest rejects others. A single case can then be
// picked by name with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, FlexGeometry, ::testing::ValuesIn(geometry_cases()),
                         [](const auto& info) { return info.param.name; });

// Factors too large to add up (or infinite) still share the space evenly
// between equal items, rather than keep layout from ever finishing.
TEST(FlexFactors, HugeAndInfiniteFactorsShareLikeEqualOnes) {
    // Two of these add up to infinity in float. Dividing a factor by that sum then gives 0, so a
    // plain proportional split would hand out nothing and leave the free space as it was.
    constexpr float huge = std::numeric_limits<float>::max();
    // Infinity divided by infinity is NaN, so this factor breaks a proportional split in another
    // way than the huge one does.
    constexpr float infinite = std::numeric_limits<float>::infinity();
    // The grow items start from an empty base size and split 300 px into 150 each. The shrink
    // items start at 500 px each, overflow the row by 700 px and must lose 350 each, which also
    // leaves 150. One pair of expected boxes therefore serves all four rows.
    const struct {
        const char* name;
        S item;
    } cases[] = {
        {"huge_grow", S().grow(huge)},
        {"infinite_grow", S().grow(infinite)},
        {"huge_shrink", S().w(px(500)).shrink(huge)},
        {"infinite_shrink", S().w(px(500)).shrink(infinite)},
    };
    // Index 0 is the root, so the two items are boxes 1 and 2. The name in the message tells which
    // factor failed, as all rows share one test.
    for (const auto& c : cases) {
        const auto boxes = lay_out(node(S().size(300, 50), {node(c.item), node(c.item)}), {1000, 1000});
        EXPECT_EQ(boxes[1], (Box{0, 0, 150, 50})) << c.name;
        EXPECT_EQ(boxes[2], (Box{150, 0, 150, 50})) << c.name;
    }
}

// Three 40 px items in a 360 × 40 row leave 240 px to distribute.
TEST(FlexJustify, EveryValuePlacesItemsLikeABrowser) {
    // Space-between puts the 240 px into two gaps of 120, giving 0, 160, 320. Space-around gives
    // each item 80, half on either side, so the first starts at 40 and the next at 40 + 40 + 80 =
    // 160. Space-evenly makes four equal gaps of 60, giving 60, 160, 260.
    const struct {
        JustifyContent value;
        // Left edges in item order. Only x is compared, since the row is exactly as high as its
        // items and justify-content moves them along the row alone.
        std::array<float, 3> x;
    } cases[] = {
        {JustifyContent::Start, {0, 40, 80}},        {JustifyContent::End, {240, 280, 320}},
        {JustifyContent::Center, {120, 160, 200}},   {JustifyContent::SpaceBetween, {0, 160, 320}},
        {JustifyContent::SpaceAround, {40, 160, 280}}, {JustifyContent::SpaceEvenly, {60, 160, 260}},
    };
    for (const auto& c : cases) {
        const auto item = node(S().size(40, 40));
        const auto boxes = lay_out(node(S().size(360, 40).justify(c.value), {item, item, item}), {1000, 1000});
        for (int i = 0; i < 3; ++i) {
            // The + 1 skips the root's box.
            EXPECT_EQ(boxes[i + 1].x, c.x[i]) << "justify value " << int(c.value) << ", item " << i;
        }
    }
}

// One item: space-between packs it at the start, space-around and
// space-evenly centre it. Items overflowing a 100 px row: space-between
// packs them at flex-start; space-around and space-evenly centre them only
// while nothing spills past the start edge, else pack them at the physical
// start, which a reversed row reaches at its end.
TEST(FlexJustify, SingleItemAndOverflowFallBackAsCssSays) {
    // The 40 px item leaves 60 px, so centring puts it at 30. Two 80 px items overflow by 60 px.
    // In the reversed row flex-start is the right edge: space-between puts the first item at 100 -
    // 80 = 20 and the second at -60, off the left side. Space-around and space-evenly keep the
    // left edge visible instead, with the last item at 0 and the first at 80. Plain centre has no
    // such fallback and spills 30 px on both sides.
    const struct {
        JustifyContent value;
        FlexDirection direction;
        std::vector<float> widths;
        // Must have one entry for each width. The check loop runs over this list, so a shorter one
        // would leave items unchecked and a longer one would read past the end of the boxes.
        std::vector<float> x;
    } cases[] = {
        {JustifyContent::SpaceBetween, FlexDirection::Row, {40}, {0}},
        {JustifyContent::SpaceAround, FlexDirection::Row, {40}, {30}},
        {JustifyContent::SpaceEvenly, FlexDirection::Row, {40}, {30}},
        {JustifyContent::SpaceAround, FlexDirection::Row, {80, 80}, {0, 80}},
        {JustifyContent::SpaceAround, FlexDirection::RowReverse, {80, 80}, {80, 0}},
        {JustifyContent::SpaceEvenly, FlexDirection::RowReverse, {80, 80}, {80, 0}},
        {JustifyContent::SpaceBetween, FlexDirection::RowReverse, {80, 80}, {20, -60}},
        {JustifyContent::Center, FlexDirection::Row, {80, 80}, {-30, 50}},
    };
    for (const auto& c : cases) {
        std::vector<Tree> items;
        // Without shrink(0) the two empty 80 px items would shrink to 50 px each and fill the row
        // exactly, and there would be no overflow to test.
        for (float w : c.widths) items.push_back(node(S().size(w, 10).shrink(0)));
        const auto boxes = lay_out(node(S().size(100, 10).dir(c.direction).justify(c.value), items), {1000, 1000});
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_EQ(boxes[i + 1].x, c.x[i]) << "justify value " << int(c.value) << ", direction "
                                              << int(c.direction) << ", " << c.widths.size() << " items, item " << i;
        }
    }
}

// A 20 × 20 item (no height for stretch) in a 100 × 100 row.
TEST(FlexAlign, ItemsAndSelfOnTheCrossAxis) {
    // AlignSelf::Auto takes the container's value, and any other value overrides it, as in the
    // rows that pair Center with End and Start with Stretch. With 80 px free below a 20 px item,
    // End gives y = 80 and Center gives 40. The only item on a line has nothing to share a
    // baseline with, so Baseline leaves it at the top.
    const struct {
        AlignItems items;
        AlignSelf self;
        // Stretching applies only to an automatic height: under Stretch the item is 100 px high
        // when this is false and stays 20 when it is true. In the last row the item has neither a
        // height nor stretching, so it collapses to 0 and is centred at y = 50.
        bool fixed_height;
        Box expected;
    } cases[] = {
        {AlignItems::Start, AlignSelf::Auto, true, {0, 0, 20, 20}},
        {AlignItems::End, AlignSelf::Auto, true, {0, 80, 20, 20}},
        {AlignItems::Center, AlignSelf::Auto, true, {0, 40, 20, 20}},
        {AlignItems::Baseline, AlignSelf::Auto, true, {0, 0, 20, 20}},
        {AlignItems::Stretch, AlignSelf::Auto, false, {0, 0, 20, 100}},
        {AlignItems::Stretch, AlignSelf::Auto, true, {0, 0, 20, 20}},
        {AlignItems::Center, AlignSelf::End, true, {0, 80, 20, 20}},
        {AlignItems::Start, AlignSelf::Stretch, false, {0, 0, 20, 100}},
        {AlignItems::Stretch, AlignSelf::Center, false, {0, 50, 20, 0}},
    };
    for (const auto& c : cases) {
        S item = S().w(px(20)).self(c.self);
        // The height is added only on request because the mere presence of one, whatever its
        // value, turns stretching off.
        if (c.fixed_height) item = item.h(px(20));
        const auto boxes = lay_out(node(S().size(100, 100).items(c.items), {node(item)}), {1000, 1000});
        EXPECT_EQ(boxes[1], c.expected) << "align-items " << int(c.items) << ", align-self " << int(c.self);
    }
}

// Two 60 × 20 items wrap into two lines of a 100 × 100 row, leaving 60 px.
TEST(FlexAlign, ContentDistributesLines) {
    const struct {
        AlignContent value;
        // The y of the item on each line. Each line is as high as its item, except under Stretch,
        // so the item's top is also the top of its line.
        float first, second;
    } cases[] = {
        {AlignContent::Start, 0, 20},        {AlignContent::End, 60, 80},
        {AlignContent::Center, 30, 50},      {AlignContent::SpaceBetween, 0, 80},
        {AlignContent::SpaceAround, 15, 65}, {AlignContent::SpaceEvenly, 20, 60},
        {AlignContent::Stretch, 0, 50},
    };
    for (const auto& c : cases) {
        const auto item = node(S().size(60, 20));
        const auto boxes = lay_out(node(S().size(100, 100).wrap().content(c.value), {item, item}), {1000, 1000});
        EXPECT_EQ(boxes[1].y, c.first) << "align-content " << int(c.value);
        EXPECT_EQ(boxes[2].y, c.second) << "align-content " << int(c.value);
    }
}

// Two 80 px lines overflowing a 100 px row fall back like the items of an
// overflowing line.
TEST(FlexAlign, OverflowingLinesFallBackAsCssSays) {
    // The lines overflow by 60 px. Wrap-reverse makes the bottom edge the start, so space-between
    // puts the first line at 100 - 80 = 20 and the second at -60. Space-evenly falls back to the
    // physical top instead: the last line sits at 0 and the first at 80. Centre spills 30 px past
    // both edges.
    const struct {
        AlignContent value;
        FlexWrap wrap;
        float first, second;
    } cases[] = {
        {AlignContent::SpaceAround, FlexWrap::Wrap, 0, 80},
        {AlignContent::SpaceEvenly, FlexWrap::WrapReverse, 80, 0},
        {AlignContent::SpaceBetween, FlexWrap::WrapReverse, 20, -60},
        {AlignContent::Center, FlexWrap::Wrap, -30, 50},
    };
    for (const auto& c : cases) {
        // Two 80 px widths don't fit in 100 px, so each item has a line to itself and its y is
        // that of the line.
        const auto item = node(S().size(80, 80).shrink(0));
        const auto boxes = lay_out(node(S().size(100, 100).wrap(c.wrap).content(c.value), {item, item}), {1000, 1000});
        EXPECT_EQ(boxes[1].y, c.first) << "align-content " << int(c.value) << ", wrap " << int(c.wrap);
        EXPECT_EQ(boxes[2].y, c.second) << "align-content " << int(c.value) << ", wrap " << int(c.wrap);
    }
}

// Sets neither align-content nor align-items, so it relies on both defaulting to stretch. The
// items have no height and no content, so their lines start at 0 and the whole 100 px is free:
// each line gets 50, and each item then fills its line. If only the lines were stretched, the
// positions would be the same but the heights would be 0, which is why whole boxes are compared.
TEST(FlexAlign, StretchedLinesStretchTheirItems) {
    const auto item = node(S().w(px(60)));
    const auto boxes = lay_out(node(S().size(100, 100).wrap(), {item, item}), {1000, 1000});
    EXPECT_EQ(boxes[1], (Box{0, 0, 60, 50}));
    EXPECT_EQ(boxes[2], (Box{0, 50, 60, 50}));
}

}  // namespace
}  // namespace engine::ui::layout::test
