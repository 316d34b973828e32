/*
 * Lays out short texts and checks line breaks, positions, sizes, colours and the glyph bitmaps
 * behind them. Most expectations come from measuring reference strings with the same layout code
 * or from the font's own metrics, so few numbers depend on the typeface. Tables drive the
 * wrapping, newline, justification and line height cases through one fixture. Its glyph cache is
 * shared by all layouts of a test, which lets atlas rects from different layouts be compared. The
 * last tests cover atlas growth, random bytes and rejected input.
 */
#include "engine/text/layout.hpp"

#include "engine/text/utf8.hpp"
#include "text_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::text::GlyphCache;
using engine::text::Justify;
using engine::text::layout_text;
using engine::text::LineHeight;
using engine::text::Smoothing;
using engine::text::TextLayout;
using text_test::block;

class Layout : public ::testing::Test {
protected:
    // Checks the shared font first, so a missing asset stops the test here instead of failing
    // inside a layout.
    void SetUp() override { ASSERT_TRUE(text_test::regular_font()); }

    TextLayout lay(const engine::text::TextBlock& b) { return layout_text(b, cache); }
    // Measures the text without a box at scale 1, so only line breaks in the text itself can split
    // it.
    float width_of(const std::string& text) { return lay(block(text)).physical_size.x; }
    // Uses 11 px because that is the default size of the fixture's section(), and so of block().
    float line_height() { return text_test::regular_font()->metrics(11.0f).line_height(); }

    GlyphCache cache;
};

// Spaces take up width but give no positioned glyph, so "one two" counts 6. It counts bytes, which
// equals characters only for the ASCII strings used in the tables.
std::uint32_t inked(const std::string& text) {
    return static_cast<std::uint32_t>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
}

// ---- wrap points ----------------------------------------------------------
// The box is given as the width of a reference string plus a few pixels, so
// the table does not depend on the font's exact advances.
struct WrapCase {
    const char* name;
    std::string text;
    std::string box_like;
    // Added to the measured width; 0 tests an exact fit and a negative value makes the box too
    // narrow for the reference string.
    float extra;
    // The expected lines without the spaces at a break, since those add neither width nor glyphs.
    std::vector<std::string> lines;
};

class WrapPoints : public Layout, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapPoints, BreakWhereTheTableSays) {
    const WrapCase& c = GetParam();
    // For "one two" with -1 the box is one pixel narrower than those two words, so "two" has to
    // move to the next line.
    const float box = width_of(c.box_like) + c.extra;
    const TextLayout out = lay(block(c.text, box));
    ASSERT_EQ(out.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i) + " '" + c.lines[i] + "'");
        // Measuring each expected line alone gives its width, which also shows that spaces hanging
        // at the break were left out.
        EXPECT_FLOAT_EQ(out.lines[i].width, width_of(c.lines[i]));
        EXPECT_EQ(out.lines[i].glyph_count, inked(c.lines[i]));
        EXPECT_LE(out.lines[i].width, box);
    }
}

// A word that fits on no line is split by character, but only after it has moved to a fresh line:
// "a abcdefghij" gives "a", "abcde", "fghij" and does not fill up the line of "a". The half pixel
// added to "abcde" is too little for a sixth letter. The five spaces in "one     two" are wider
// than the 2 px left over, yet they make no line of their own.
INSTANTIATE_TEST_SUITE_P(
    Table, WrapPoints,
    ::testing::Values(
        WrapCase{"exact_fit_stays", "one two three", "one two", 0.0f, {"one two", "three"}},
        WrapCase{"one_pixel_short_breaks", "one two three", "one two", -1.0f, {"one", "two", "three"}},
        WrapCase{"all_fit", "one two three", "one two three", 0.0f, {"one two three"}},
        WrapCase{"spaces_at_break_hang", "one     two", "one", 2.0f, {"one", "two"}},
        WrapCase{"long_word_breaks_by_character", "abcdefghij", "abcde", 0.5f, {"abcde", "fghij"}},
        WrapCase{"long_word_starts_own_line", "a abcdefghij", "abcde", 0.5f, {"a", "abcde", "fghij"}},
        WrapCase{"hard_break_inside_box", "one two\nthree", "one two three", 0.0f, {"one two", "three"}},
        WrapCase{"speech_lines", "Anna says:\nhello there friend", "hello there", 1.0f,
                 {"Anna says:", "hello there", "friend"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A line takes at least one character even if it does not fit; without that rule wrapping could
// not move forward in a box this narrow.
TEST_F(Layout, ZeroWidthBoxPutsEachCharacterOnItsOwnLine) {
    const TextLayout out = lay(block("ab", 0.0f));
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[0].glyph_count, 1u);
    EXPECT_EQ(out.lines[1].glyph_count, 1u);
}

TEST_F(Layout, InfiniteOrHugeBoxDoesNotWrap) {
    // None of these values fits in a 64-bit integer, so a layout that converts the box width to an
    // integer unit must handle them before the conversion.
    for (float box : {std::numeric_limits<float>::infinity(), 1e30f, std::numeric_limits<float>::max()}) {
        const TextLayout out = lay(block("one two three", box));
        EXPECT_EQ(out.lines.size(), 1u) << box;
    }
}

// Spaces hang only at the end of a line. At the start they push the text to the right and so
// belong to its width.
TEST_F(Layout, LeadingSpacesCountTowardsTheWidth) {
    EXPECT_GT(width_of("  a"), width_of("a"));
    EXPECT_FLOAT_EQ(width_of("a  "), width_of("a"));  // trailing ones hang
}

// ---- newlines -------------------------------------------------------------
struct NewlineCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // empty strings are empty lines
};

class Newlines : public Layout, public ::testing::WithParamInterface<NewlineCase> {};

TEST_P(Newlines, MakeOneLinePerBreakPlusOne) {
    const NewlineCase& c = GetParam();
    const TextLayout out = lay(block(c.text));
    ASSERT_EQ(out.lines.size(), c.lines.size());
    float widest = 0.0f;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        // An empty line has width 0 but still takes a full line height, as the checks on top and
        // total height show.
        const float w = c.lines[i].empty() ? 0.0f : width_of(c.lines[i]);
        EXPECT_FLOAT_EQ(out.lines[i].width, w) << "line " << i;
        EXPECT_FLOAT_EQ(out.lines[i].top, static_cast<float>(i) * line_height()) << "line " << i;
        widest = std::max(widest, w);
    }
    // "abc\n" has two lines, so its height is two line heights although nothing is drawn on the
    // second.
    EXPECT_FLOAT_EQ(out.size.y, static_cast<float>(c.lines.size()) * line_height());
    EXPECT_FLOAT_EQ(out.size.x, widest);
}

// Empty text is the exception to one line per break plus one: it gives no lines and a size of
// zero. For "\r\n" the carriage return must add neither a second break nor any width to "ab".
INSTANTIATE_TEST_SUITE_P(Table, Newlines,
                         ::testing::Values(NewlineCase{"empty_text", "", {}},
                                           NewlineCase{"one_line", "abc", {"abc"}},
                                           NewlineCase{"two_lines", "abc\nde", {"abc", "de"}},
                                           NewlineCase{"trailing_break", "abc\n", {"abc", ""}},
                                           NewlineCase{"only_a_break", "\n", {"", ""}},
                                           NewlineCase{"empty_line_between", "a\n\nb", {"a", "", "b"}},
                                           NewlineCase{"crlf_is_one_break", "ab\r\ncd", {"ab", "cd"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- justification --------------------------------------------------------
struct JustifyCase {
    const char* name;
    Justify justify;
    float offset_share;  // of the free width, left of the line
};

class Justification : public Layout, public ::testing::WithParamInterface<JustifyCase> {};

TEST_P(Justification, PlacesEveryLineWithinTheBox) {
    const JustifyCase& c = GetParam();
    const float box = 180.0f;
    const TextLayout out = lay(block("short\na much longer line", box, c.justify));
    ASSERT_EQ(out.lines.size(), 2u);
    for (const auto& line : out.lines) {
        EXPECT_FLOAT_EQ(line.x, (box - line.width) * c.offset_share);
        // Glyphs stay on their line, within one pixel of rounding.
        for (std::uint32_t g = line.first_glyph; g < line.first_glyph + line.glyph_count; ++g) {
            const auto tl = out.glyphs[g].top_left();
            EXPECT_GE(tl.x, line.x - 1.0f);
            EXPECT_LE(tl.x + out.glyphs[g].size.x, line.x + line.width + 1.5f);
        }
    }
    EXPECT_FLOAT_EQ(out.size.x, out.lines[1].width);  // the size is the widest line, not the box
}

// With no box the widest line takes its place. If the lines were 40 and 100 wide, the short one
// would start at 0, 30 or 60, and the long one stays at 0 in every case.
TEST_P(Justification, WithoutABoxAlignsToTheWidestLine) {
    const JustifyCase& c = GetParam();
    const TextLayout out = lay(block("short\na much longer line", std::nullopt, c.justify));
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_FLOAT_EQ(out.lines[0].x, (out.lines[1].width - out.lines[0].width) * c.offset_share);
    EXPECT_FLOAT_EQ(out.lines[1].x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, Justification,
                         ::testing::Values(JustifyCase{"left", Justify::Left, 0.0f},
                                           JustifyCase{"centre", Justify::Center, 0.5f},
                                           JustifyCase{"right", Justify::Right, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- line height and scale ------------------------------------------------
struct LineHeightCase {
    const char* name;
    LineHeight line_height;
    // Multiplies font size and absolute line heights, so 13 at scale 2 becomes 26 physical pixels.
    float scale;
    float expected_line;  // physical pixels; negative = that many font line heights
};

class LineHeights : public Layout, public ::testing::WithParamInterface<LineHeightCase> {};

TEST_P(LineHeights, SetTheDistanceBetweenLines) {
    const LineHeightCase& c = GetParam();
    auto b = block("Ag\nAg\nAg");
    b.sections[0].line_height = c.line_height;
    b.scale_factor = c.scale;
    const TextLayout out = lay(b);
    // A negative entry is a multiple of the font's line height at the scaled size: -2 at scale 1
    // means twice the line height at 11 px, and -1 at scale 1.5 means once the line height at 16.5
    // px.
    const float expected = c.expected_line >= 0 ? c.expected_line
                                                : -c.expected_line * text_test::regular_font()->metrics(11.0f * c.scale).line_height();
    ASSERT_EQ(out.lines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(out.lines[i].height, expected);
        EXPECT_FLOAT_EQ(out.lines[i].top, expected * static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(out.physical_size.y, 3 * expected);
    // Logical size is physical size divided by the scale. Three lines of 26 make 78 physical
    // pixels, which at scale 2 is 39 logical.
    EXPECT_FLOAT_EQ(out.size.y, 3 * expected / c.scale);
    // Every glyph's ink lies within its line when the line is at least as
    // tall as the font's own line.
    for (const auto& line : out.lines) {
        for (std::uint32_t g = line.first_glyph; g < line.first_glyph + line.glyph_count; ++g) {
            const auto tl = out.glyphs[g].top_left();
            // The pixel of slack above and below allows for glyphs being placed on whole pixels
            // while line tops can be fractional.
            EXPECT_GE(tl.y, line.top - 1.0f);
            EXPECT_LE(tl.y + out.glyphs[g].size.y, line.top + line.height + 1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineHeights,
    ::testing::Values(LineHeightCase{"font_default", LineHeight{}, 1.0f, -1.0f},
                      LineHeightCase{"absolute_13", LineHeight::absolute(13.0f), 1.0f, 13.0f},
                      LineHeightCase{"absolute_13_at_scale_2", LineHeight::absolute(13.0f), 2.0f, 26.0f},
                      LineHeightCase{"relative_double", LineHeight::relative(2.0f), 1.0f, -2.0f},
                      LineHeightCase{"font_default_at_scale_1_5", LineHeight{}, 1.5f, -1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Glyphs are rasterised at size times scale, then the result is divided back. The logical widths
// are only compared to within half a pixel, since advances at 22 px need not be exactly twice
// those at 11 px.
TEST_F(Layout, ScaleFactorRasterisesLargerButKeepsTheLogicalSize) {
    auto b = block("Velmoran");
    const TextLayout one = lay(b);
    b.scale_factor = 2.0f;
    const TextLayout two = lay(b);
    EXPECT_NEAR(two.size.x, one.size.x, 0.5f);
    EXPECT_FLOAT_EQ(two.physical_size.x, two.size.x * 2.0f);
    ASSERT_EQ(one.glyphs.size(), two.glyphs.size());
    // Glyph sizes are in physical pixels, so they grow with the scale. Bitmaps have whole-pixel
    // sizes, hence a factor of 1.5 instead of exactly 2.
    EXPECT_GT(two.glyphs[0].size.y, one.glyphs[0].size.y * 1.5f);
}

TEST_F(Layout, GlyphsFollowEachOtherLeftToRightOnWholePixels) {
    const TextLayout out = lay(block("HHH"));
    ASSERT_EQ(out.glyphs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto tl = out.glyphs[i].top_left();
        // A glyph on a whole pixel maps its bitmap one to one onto the screen; a fractional
        // position would blur it when sampled.
        EXPECT_EQ(tl.x, std::round(tl.x));
        EXPECT_EQ(tl.y, std::round(tl.y));
        if (i > 0) {
            EXPECT_GT(tl.x, out.glyphs[i - 1].top_left().x);
        }
    }
}

// ---- characters, smoothing, sections --------------------------------------
TEST_F(Layout, GameSymbolsRenderRealGlyphsWithInk) {
    for (auto smoothing : {Smoothing::AntiAliased, Smoothing::None}) {
        // Em dash, bullet, minus sign, multiplication sign and middle dot: five code points, each
        // expected to give one glyph.
        auto b = block("\u2014\u2022\u2212\u00d7\u00b7");
        b.sections[0].smoothing = smoothing;
        const TextLayout out = lay(b);
        ASSERT_EQ(out.glyphs.size(), 5u);
        // U+10FFFD is a private-use code point that the font is not expected to cover, so its
        // single glyph serves as the missing-glyph picture to compare with.
        const auto notdef = lay(block("\U0010FFFD"));
        ASSERT_EQ(notdef.glyphs.size(), 1u);
        for (const auto& g : out.glyphs) {
            EXPECT_NE(g.atlas_rect, notdef.glyphs[0].atlas_rect);
            const auto& page = cache.atlas().page(g.atlas_page);
            // Counts the pixels with non-zero alpha, which catches a glyph that was found and
            // placed but has a blank bitmap.
            int ink = 0;
            for (std::uint32_t y = 0; y < g.atlas_rect.height; ++y)
                for (std::uint32_t x = 0; x < g.atlas_rect.width; ++x)
                    ink += page.alpha_at(g.atlas_rect.x + x, g.atlas_rect.y + y) != 0;
            EXPECT_GT(ink, 0);
        }
    }
}

TEST_F(Layout, MonochromeGlyphsInTheAtlasHoldOnlyEmptyOrFullPixels) {
    auto b = block("Velmoran 0123 @&%");
    b.sections[0].smoothing = Smoothing::None;
    const TextLayout out = lay(b);
    ASSERT_FALSE(out.glyphs.empty());
    for (const auto& g : out.glyphs) {
        const auto& page = cache.atlas().page(g.atlas_page);
        for (std::uint32_t y = 0; y < g.atlas_rect.height; ++y)
            for (std::uint32_t x = 0; x < g.atlas_rect.width; ++x) {
                const auto a = page.alpha_at(g.atlas_rect.x + x, g.atlas_rect.y + y);
                // Without smoothing a pixel is either covered or not. A value in between would
                // mean that an anti-aliased bitmap was stored for this glyph.
                ASSERT_TRUE(a == 0 || a == 255) << int(a);
            }
    }
}

// The byte 0xff cannot occur in UTF-8, so it decodes to U+FFFD. Both layouts use one cache, so the
// same glyph at the same size has to come back with the same atlas rect.
TEST_F(Layout, IllFormedBytesDrawTheReplacementCharacter) {
    const TextLayout bad = lay(block("a\xff"));
    const TextLayout good = lay(block("a\uFFFD"));
    ASSERT_EQ(bad.glyphs.size(), 2u);
    ASSERT_EQ(good.glyphs.size(), 2u);
    EXPECT_EQ(bad.glyphs[1].atlas_rect, good.glyphs[1].atlas_rect);
}

TEST_F(Layout, SectionsKeepTheirColourAndIndexAndFlowOnOneLine) {
    engine::text::TextBlock b;
    b.sections.push_back(text_test::section("Anna "));
    b.sections.push_back(text_test::section("says"));
    b.sections[1].color = {1.0f, 0.0f, 0.0f, 0.5f};
    const TextLayout out = lay(b);
    ASSERT_EQ(out.lines.size(), 1u);
    // "Anna " gives four glyphs because its space has no ink, and "says" gives four more. Index 3
    // is therefore the last glyph of section 0 and index 4 the first of section 1.
    ASSERT_EQ(out.glyphs.size(), 8u);
    EXPECT_EQ(out.glyphs[3].section, 0u);
    EXPECT_EQ(out.glyphs[4].section, 1u);
    EXPECT_EQ(out.glyphs[4].color, b.sections[1].color);
    EXPECT_EQ(out.glyphs[0].color, engine::text::Color{});
    // The split text is compared with the same words in one section; a pixel of slack covers
    // differences at the seam.
    EXPECT_NEAR(out.size.x, width_of("Anna says"), 1.0f);
}

// The break belongs to the third, smaller section, yet the first line keeps the height of the 22
// px text on it. The second line must return to the 11 px height, so the maximum is taken anew for
// each line.
TEST_F(Layout, LineTakesTheTallestSectionOnIt) {
    engine::text::TextBlock b;
    b.sections.push_back(text_test::section("small "));
    b.sections.push_back(text_test::section("BIG", 22.0f));
    b.sections.push_back(text_test::section("\nsmall"));
    const TextLayout out = lay(b);
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_FLOAT_EQ(out.lines[0].height, text_test::regular_font()->metrics(22.0f).line_height());
    EXPECT_FLOAT_EQ(out.lines[1].height, line_height());
}

TEST_F(Layout, OptionalFeaturesOffDropsKerning) {
    auto kerned = block("AVAV");
    auto plain = block("AVAV");
    plain.sections[0].features = engine::text::FontFeatures::Off;
    EXPECT_LT(lay(kerned).size.x, lay(plain).size.x);
    // With kerning off, the width is the plain sum of the advances. A single letter has no
    // neighbour to kern with, so width_of() gives its plain advance even with features on.
    EXPECT_FLOAT_EQ(lay(plain).size.x, 2 * (width_of("A") + width_of("V")));
}

TEST(LayoutAtlasGrowth, EarlierLayoutsStayValidWhenTheAtlasAddsPages) {
    ASSERT_TRUE(text_test::regular_font());
    // Pages of 64 px fill up quickly, so the long text below has to open a second one while the
    // glyphs of "Rat" sit on the first.
    GlyphCache small(64);
    const TextLayout first = layout_text(block("Rat"), small);
    ASSERT_EQ(small.atlas().page_count(), 1u);
    // Reads the atlas at the time of the call, so calling it again for the same glyph after more
    // pages were added shows whether its pixels changed.
    const auto pixels_of = [&](const engine::text::PositionedGlyph& g) {
        std::vector<std::uint8_t> out;
        const auto& page = small.atlas().page(g.atlas_page);
        for (std::uint32_t y = 0; y < g.atlas_rect.height; ++y)
            for (std::uint32_t x = 0; x < g.atlas_rect.width; ++x)
                out.push_back(page.alpha_at(g.atlas_rect.x + x, g.atlas_rect.y + y));
        return out;
    };
    std::vector<std::vector<std::uint8_t>> before;
    // These are copies of the pixels, which later writes to the atlas cannot change.
    for (const auto& g : first.glyphs) before.push_back(pixels_of(g));

    const TextLayout many = layout_text(block("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789"), small);
    ASSERT_GE(small.atlas().page_count(), 2u);
    EXPECT_TRUE(std::any_of(many.glyphs.begin(), many.glyphs.end(), [](const auto& g) { return g.atlas_page == 1; }));

    // The letters are cached by now, so laying them out again must return the old pages and rects.
    const TextLayout again = layout_text(block("Rat"), small);
    ASSERT_EQ(again.glyphs.size(), first.glyphs.size());
    for (std::size_t i = 0; i < first.glyphs.size(); ++i) {
        EXPECT_EQ(again.glyphs[i].atlas_page, first.glyphs[i].atlas_page);
        EXPECT_EQ(again.glyphs[i].atlas_rect, first.glyphs[i].atlas_rect);
        // Uses the glyphs of the first layout on purpose: a caller that kept it must still find
        // the same pixels at the stored location.
        EXPECT_EQ(pixels_of(first.glyphs[i]), before[i]);
    }
}

// Chat and names come from the network: arbitrary bytes must lay out without
// reading out of bounds (the sanitizer build checks that) and keep the
// layout's invariants.
TEST_F(Layout, ArbitraryBytesKeepTheLayoutsInvariants) {
    // A fixed seed repeats the same texts on each run. The distributions are not specified exactly
    // by the standard, so another standard library may produce different ones.
    std::mt19937 random(20261216);
    // The bytes of multi-byte characters are separate pieces, so they join by chance into a whole
    // character, such as e2 80 94 for an em dash, or stay cut off. The NUL needs the count
    // constructor, because a string literal would end at it.
    const std::string pieces[] = {"a", "W", " ", "  ", "\n", "\r", "\xe2", "\x80", "\x94", "\xc3\x97",
                                  "\xf0\x9f", "\xff", "\u00b7", "\u2014", std::string(1, '\0'), "fi"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int length = std::uniform_int_distribution<int>(0, 40)(random);
        for (int i = 0; i < length; ++i) text += pieces[random() % std::size(pieces)];
        const float box = std::uniform_real_distribution<float>(0.0f, 80.0f)(random);
        const TextLayout out = lay(block(text, box, static_cast<Justify>(round % 3)));

        SCOPED_TRACE(::testing::PrintToString(text) + " in " + std::to_string(box));
        std::uint32_t glyphs = 0;
        float height = 0.0f;
        for (const auto& line : out.lines) {
            // Each line starts where the previous one stopped, so the lines cover the glyph array
            // in order without gaps or shared glyphs.
            EXPECT_EQ(line.first_glyph, glyphs);
            glyphs += line.glyph_count;
            height += line.height;
            // A line may be wider than the box only when it holds at most one glyph, the case of a
            // character that fits nowhere. Other lines get 1/64 px for rounding.
            EXPECT_TRUE(line.width <= box + 1.0f / 64 || line.glyph_count <= 1) << line.width;
        }
        EXPECT_EQ(glyphs, out.glyphs.size());
        EXPECT_FLOAT_EQ(out.physical_size.y, height);
        // Only an upper bound holds: spaces and breaks give no glyph, and several code points may
        // be shaped into one.
        EXPECT_LE(out.glyphs.size(), engine::text::count_code_points(text));
    }
}

// ---- bad input ------------------------------------------------------------
TEST_F(Layout, RejectsInputItCannotLayOut) {
    // Each block below is valid except for one field, so the exception can be put down to that
    // field.
    auto no_font = block("a");
    no_font.sections[0].font.reset();
    EXPECT_THROW(lay(no_font), std::invalid_argument);

    auto zero_size = block("a");
    zero_size.sections[0].size = 0.0f;
    EXPECT_THROW(lay(zero_size), std::invalid_argument);

    auto huge_size = block("a");
    // Positive and finite, so a check for a size above zero is not enough; there has to be an
    // upper limit too.
    huge_size.sections[0].size = 1e30f;
    EXPECT_THROW(lay(huge_size), std::invalid_argument);

    auto bad_line = block("a");
    bad_line.sections[0].line_height = LineHeight::absolute(-1.0f);
    EXPECT_THROW(lay(bad_line), std::invalid_argument);

    auto bad_scale = block("a");
    // Every ordered comparison with NaN is false, so a test such as scale <= 0 would let it
    // through. The check has to ask for a valid value instead of looking for an invalid one.
    bad_scale.scale_factor = std::nanf("");
    EXPECT_THROW(lay(bad_scale), std::invalid_argument);
}

}  // namespace
