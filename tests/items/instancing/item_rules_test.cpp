// How one map item is drawn: the pattern chosen by count, fluid or tile, the
// draw class by flags, and the cutting of large lying objects.
#include "src/items/item.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::items::ItemConfig;
using core::items::ItemFlag;
using core::sprite::SpriteGroup;
using items::item::DrawClass;
using items::item::Pattern;
using items::item::Piece;
using map::position::Position;

// Sets the flags and leaves the other fields at their defaults, so the flags alone decide what the
// cases below expect.
ItemConfig config_with(std::vector<ItemFlag> flags) {
    ItemConfig c;
    c.flags = std::move(flags);
    return c;
}

// Fills in the three pattern counts and nothing else: choosing a pattern looks up no sprite, so
// the sprite id list can stay empty.
SpriteGroup group_of(std::uint32_t px, std::uint32_t py, std::uint32_t pz = 1) {
    SpriteGroup g;
    g.pattern_x = px;
    g.pattern_y = py;
    g.pattern_z = pz;
    return g;
}

// One call of item_pattern. `data` is a count for a stackable and a fluid number for a pool or
// flask; where the tile decides, it has no effect on the result.
struct PatternCase {
    std::string name;
    std::vector<ItemFlag> flags;
    SpriteGroup group;
    std::uint8_t data;
    Position tile;
    Pattern want;
};

// The rules are tried in the order of the test's name, and a rule that does not apply hands over
// to the tile rule, whose results are the tile coordinates modulo the group's counts.
TEST(ItemPattern, ByCountThenFluidThenTile) {
    const std::vector<ItemFlag> stack{ItemFlag::Cumulative};
    const std::vector<ItemFlag> pool{ItemFlag::LiquidPool};
    const std::vector<ItemFlag> flask{ItemFlag::LiquidContainer};
    const Position t{101, 50, 7};
    std::vector<PatternCase> cases;
    // Both sides of the steps at 5, 10, 25 and 50 are checked. By tile this 4 × 2 × 2 group would
    // give {1, 0, 1} (101 % 4, 50 % 2, 7 % 2), so a z of 0 also shows that the count was used.
    for (auto [n, want] : std::vector<std::pair<std::uint8_t, Pattern>>{{0, {0, 0, 0}},
                                                                        {1, {0, 0, 0}},
                                                                        {2, {1, 0, 0}},
                                                                        {4, {3, 0, 0}},
                                                                        {5, {0, 1, 0}},
                                                                        {9, {0, 1, 0}},
                                                                        {10, {1, 1, 0}},
                                                                        {24, {1, 1, 0}},
                                                                        {25, {2, 1, 0}},
                                                                        {49, {2, 1, 0}},
                                                                        {50, {3, 1, 0}},
                                                                        {255, {3, 1, 0}}})
        cases.push_back({"stack of " + std::to_string(n), stack, group_of(4, 2, 2), n, t, want});
    cases.push_back({"a stackable without the 4 by 2 group goes by tile", stack, group_of(1, 1), 30, t, {0, 0, 0}});
    // The tile gives 101 % 4 = 1 and 50 % 3 = 2. Had the count of 30 been used, the result would
    // be {2, 1, 0}.
    cases.push_back({"a stackable 4 by 3 goes by tile", stack, group_of(4, 3), 30, t, {1, 2, 0}});
    // An empty fluid does not fall back to the tile rule, which would give {1, 2, 0} here.
    cases.push_back({"fluid 0 is empty", pool, group_of(4, 3), 0, t, {0, 0, 0}});
    cases.push_back({"fluid 21 is out of the table", pool, group_of(4, 3), 21, t, {0, 0, 0}});
    cases.push_back({"fluid 1 (t 1)", flask, group_of(4, 3), 1, t, {1, 0, 0}});
    // The table value t is split by 4: column 7 % 4 = 3, row 7 / 4 = 1.
    cases.push_back({"fluid 2 (t 7)", flask, group_of(4, 3), 2, t, {3, 1, 0}});
    cases.push_back({"fluid 19 (t 10)", flask, group_of(4, 3), 19, t, {2, 2, 0}});
    // The row is t / 4 even in a group two wide: 10 / 4 = 2, and 2 % 2 = 0. Dividing by the
    // group's own width would give 5 % 2 = 1 instead.
    cases.push_back({"fluid 19 wraps to the counts", flask, group_of(2, 2), 19, t, {0, 0, 0}});
    cases.push_back({"a one-row fluid group stays on row 0", pool, group_of(4, 1), 2, t, {3, 0, 0}});
    // Cumulative is tested before the fluid flags, so 7 is read as a count and falls in the step
    // from 5 to 9.
    cases.push_back({"a stackable fluid counts", {ItemFlag::Cumulative, ItemFlag::LiquidPool}, group_of(4, 2), 7, t,
                     {0, 1, 0}});
    cases.push_back({"by tile 2 by 2 by 1", {}, group_of(2, 2, 1), 0, {101, 50, 7}, {1, 0, 0}});
    // 101 % 3 = 2, 51 % 4 = 3 and 7 % 2 = 1; the data of 9 plays no part.
    cases.push_back({"by tile 3 by 4 by 2", {}, group_of(3, 4, 2), 9, {101, 51, 7}, {2, 3, 1}});
    // The counts are divisors in a modulo, so a 0 must be raised to 1 before it is used.
    cases.push_back({"counts of 0 count as 1", pool, group_of(0, 0), 2, t, {0, 0, 0}});
    cases.push_back({"tile counts of 0 count as 1", {}, group_of(0, 0, 0), 0, {101, 51, 7}, {0, 0, 0}});
    for (const PatternCase& c : cases)
        EXPECT_EQ(items::item::item_pattern(config_with(c.flags), c.data, c.group, c.tile), c.want) << c.name;
}

// An item may carry several of these flags, and the first match in this order decides alone. The
// flags in a case are listed in varying order, so the result must not hang on their place in the
// list.
TEST(DrawClassRule, FirstFlagInTheOrderTopGroundBorderLyingBottom) {
    struct Case {
        std::vector<ItemFlag> flags;
        DrawClass want;
    };
    // The wanted values are the base sub-order, the layer (0 for ground and borders, 1 for the
    // rest) and whether large sprites of the class are cut.
    const std::vector<Case> cases{
        {{}, {64, 1, false}},
        {{ItemFlag::Bottom}, {48, 1, false}},
        {{ItemFlag::LyingObject}, {64, 1, true}},
        {{ItemFlag::Bottom, ItemFlag::LyingObject}, {64, 1, true}},
        {{ItemFlag::IsBorder, ItemFlag::Bottom}, {16, 0, false}},
        {{ItemFlag::IsGround, ItemFlag::IsBorder}, {0, 0, false}},
        {{ItemFlag::LyingObject, ItemFlag::Top}, {160, 1, false}},
        {{ItemFlag::IsGround, ItemFlag::Top}, {160, 1, false}},
        {{ItemFlag::Cumulative, ItemFlag::Usable}, {64, 1, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(items::item::draw_class(config_with(c.flags)), c.want);
    // The sub-order is the base plus the stack index: 16 + 3 = 19. With the index held at 15, the
    // 64 class ends at 79, just below the 80 that cut pieces use.
    EXPECT_EQ(items::item::sub_order({16, 0, false}, 3), 19.0f);
    EXPECT_EQ(items::item::sub_order({64, 1, false}, 19), 79.0f) << "the index counts up to 15";
}

TEST(CutRule, WhichSpritesAreCut) {
    const DrawClass lying{64, 1, true}, plain{64, 1, false};
    struct Case {
        DrawClass c;
        float w, h;
        bool cut;
    };
    // A lying sprite is cut when both sides are at least 32 and one of them is larger, hence 32 ×
    // 96 is cut but 16 × 64 is not.
    for (const Case& c : std::vector<Case>{{lying, 64, 64, true},
                                           {lying, 64, 32, true},
                                           {lying, 32, 96, true},
                                           {lying, 32, 32, false},
                                           {lying, 16, 64, false},
                                           {lying, 64, 24, false},
                                           {plain, 64, 64, false}})
        EXPECT_EQ(items::item::is_cut(c.c, c.w, c.h), c.cut) << c.w << " by " << c.h;
}

// `box` is in pixels of the sprite's cell, `w` and `h` are the size of the whole cell, and `index`
// is the item's place in the tile's stack.
struct PiecesCase {
    std::string name;
    core::sprite::Box box;
    float w, h;
    Position tile;
    std::size_t index;
    std::vector<Piece> want;
};

TEST(CutRule, PiecesTakeTheTilesTheyCoverCountedBackFromTheBottomRight) {
    // The cell is split into 32 pixel squares, row by row from the top left. The bottom-right
    // square lies on the item's own tile and keeps 64 plus the index; the others take 80, even
    // where the map edge puts them on that same tile. The box from x 20 to 50 is split at 32 into
    // widths 12 and 18. For the 96 wide sprite at x 1 the columns would be tiles -1, 0 and 1, and
    // the first stops at 0.
    const std::vector<PiecesCase> cases{
        {"64 by 64 showing its top-left square only", {0, 0, 32, 32}, 64, 64, {10, 10, 7}, 2,
         {{{0, 0, 32, 32}, {9, 9, 7}, 80}}},
        {"64 by 64 whole", {0, 0, 64, 64}, 64, 64, {10, 10, 7}, 2,
         {{{0, 0, 32, 32}, {9, 9, 7}, 80},
          {{32, 0, 32, 32}, {10, 9, 7}, 80},
          {{0, 32, 32, 32}, {9, 10, 7}, 80},
          {{32, 32, 32, 32}, {10, 10, 7}, 66}}},
        {"a box across the squares is cut to each", {20, 40, 30, 20}, 64, 64, {10, 10, 7}, 20,
         {{{20, 40, 12, 20}, {9, 10, 7}, 80}, {{32, 40, 18, 20}, {10, 10, 7}, 79}}},
        {"64 by 32 at the west edge", {0, 0, 64, 32}, 64, 32, {0, 5, 7}, 0,
         {{{0, 0, 32, 32}, {0, 5, 7}, 80}, {{32, 0, 32, 32}, {0, 5, 7}, 64}}},
        {"96 by 64 at the north-west corner", {0, 0, 96, 64}, 96, 64, {1, 0, 7}, 1,
         {{{0, 0, 32, 32}, {0, 0, 7}, 80},
          {{32, 0, 32, 32}, {0, 0, 7}, 80},
          {{64, 0, 32, 32}, {1, 0, 7}, 80},
          {{0, 32, 32, 32}, {0, 0, 7}, 80},
          {{32, 32, 32, 32}, {0, 0, 7}, 80},
          {{64, 32, 32, 32}, {1, 0, 7}, 65}}},
        {"an empty box gives no piece", {0, 0, 0, 0}, 64, 64, {10, 10, 7}, 0, {}},
    };
    for (const PiecesCase& c : cases)
        EXPECT_EQ(items::item::cut_pieces(c.box, c.w, c.h, c.tile, c.index), c.want) << c.name;
}

}  // namespace
