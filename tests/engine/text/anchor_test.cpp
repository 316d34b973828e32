/*
 * Checks, case by case, where a text block's top-left corner lands for a given anchor, with and
 * without bounds.
 */
#include "engine/text/anchor.hpp"

#include <gtest/gtest.h>

namespace {

using namespace engine::text;

struct AnchorCase {
    const char* name;
    Anchor anchor;
    // A dimension left unset falls back to the laid-out size, 40 by 12 here.
    TextBounds bounds;
    // y grows upwards: anchored at its bottom centre, the block starts 40 / 2 = 20 to the left and
    // 12 above the origin. Bounds of 100 by 50 anchored at the centre give -50 and 25.
    Vec2 top_left;
};

class Anchoring : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(Anchoring, PlacesTheBlocksTopLeftRelativeToTheOrigin) {
    TextLayout layout;
    layout.size = {40.0f, 12.0f};
    const AnchorCase& c = GetParam();
    EXPECT_EQ(anchored_top_left(c.anchor, anchored_size(layout, c.bounds)), c.top_left);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Anchoring,
    ::testing::Values(AnchorCase{"bottom_centre", anchors::bottom_center, {}, {-20.0f, 12.0f}},
                      AnchorCase{"top_left", anchors::top_left, {}, {0.0f, 0.0f}},
                      AnchorCase{"centre", anchors::center, {}, {-20.0f, 6.0f}},
                      AnchorCase{"top_centre", anchors::top_center, {}, {-20.0f, 0.0f}},
                      AnchorCase{"bottom_right", anchors::bottom_right, {}, {-40.0f, 12.0f}},
                      AnchorCase{"top_centre_in_bounds", anchors::top_center, {180.0f, std::nullopt}, {-90.0f, 0.0f}},
                      AnchorCase{"centre_in_both_bounds", anchors::center, {100.0f, 50.0f}, {-50.0f, 25.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
