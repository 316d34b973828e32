// The cell a sprite id names and the sprite id a frame names.
#include "src/core/sprite/catalogue.hpp"
#include "src/core/sprite/numbering.hpp"

#include <gtest/gtest.h>

namespace {

using core::sprite::Cell;
using core::sprite::Frame;
using core::sprite::SpriteGroup;

// The expected cell is written as column, then row, both counted from zero.
struct CellCase {
    std::uint32_t sprite_id;
    std::uint32_t columns;
    Cell expected;
};

class SpriteCell : public testing::TestWithParam<CellCase> {};

TEST_P(SpriteCell, RowMajorFromTopLeft) {
    EXPECT_EQ(core::sprite::sprite_cell(GetParam().sprite_id, GetParam().columns), GetParam().expected);
}

// The column is the id modulo the column count and the row is the quotient: 25 with 12 columns
// gives 25 % 12 = 1 and 25 / 12 = 2. Ids 11 and 12 sit on either side of a row change. The last
// case uses the largest 32-bit id, which a signed calculation would get wrong.
INSTANTIATE_TEST_SUITE_P(Cases, SpriteCell,
                         testing::Values(CellCase{25, 12, {1, 2}}, CellCase{0, 12, {0, 0}}, CellCase{11, 12, {11, 0}},
                                         CellCase{12, 12, {0, 1}}, CellCase{5, 1, {0, 5}},
                                         CellCase{4294967295u, 16, {15, 268435455u}}));

TEST(SpriteCell, SheetColumnsAreTheTruncatedGridWidth) {
    // The grid width 12.0 becomes 12 columns, so sprite 25 lands in the same cell as in the table
    // above. The height of 3 does not enter the result.
    core::sprite::SheetInfo sheet{"a.png", {12.0f, 3.0f}, {32.0f, 32.0f}};
    EXPECT_EQ(core::sprite::sprite_cell(25, sheet), (Cell{1, 2}));
}

// The frame lists phase, x, y, z and layer in that order, while the group's counts are listed as
// x, y, z and layers.
struct FrameCase {
    const char* name;
    std::uint32_t px, py, pz, layers;
    Frame frame;
    std::uint32_t expected_index;
};

class FrameIndex : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameIndex, Formula) {
    const auto& c = GetParam();
    SpriteGroup g;
    g.pattern_x = c.px;
    g.pattern_y = c.py;
    g.pattern_z = c.pz;
    g.layers = c.layers;
    EXPECT_EQ(core::sprite::frame_index(g, c.frame), c.expected_index);
}

// The index is (((phase * pz + z) * py + y) * px + x) * layers + layer. For worked_example: 3 * 1
// + 0 = 3, 3 * 2 + 1 = 7, 7 * 4 + 1 = 29, 29 * 2 + 1 = 59. With zero layers the product vanishes
// and only the layer is left. In the last case 65536 * 65536 wraps to 0, which leaves x = 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameIndex,
    testing::Values(FrameCase{"worked_example", 4, 2, 1, 2, {3, 1, 1, 0, 1}, 59},
                    FrameCase{"first_frame", 4, 2, 1, 2, {0, 0, 0, 0, 0}, 0},
                    FrameCase{"pattern_z_between_phase_and_y", 2, 2, 3, 1, {1, 1, 0, 2, 0}, 21},
                    FrameCase{"no_layers_gives_the_layer_itself", 4, 2, 1, 0, {3, 1, 1, 0, 1}, 1},
                    FrameCase{"wraps_in_32_bits", 65536, 65536, 1, 1, {1, 3, 0, 0, 0}, 3}),
    [](const auto& info) { return info.param.name; });

TEST(FrameSpriteId, PastTheEndOfTheListIsZero) {
    SpriteGroup g;
    // With every count at 1 the index equals the phase. Phase 2 is therefore the first one past
    // the two ids, and the last check uses the largest possible index.
    g.pattern_x = g.pattern_y = g.pattern_z = g.layers = 1;
    g.sprite_ids = {40, 41};
    EXPECT_EQ(core::sprite::frame_sprite_id(g, {1, 0, 0, 0, 0}), 41u);
    EXPECT_EQ(core::sprite::frame_sprite_id(g, {2, 0, 0, 0, 0}), 0u);
    EXPECT_EQ(core::sprite::frame_sprite_id(g, {0xFFFFFFFFu, 0, 0, 0, 0}), 0u);
}

}  // namespace
