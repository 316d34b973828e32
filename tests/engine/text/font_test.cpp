/*
 * Loads fonts from files and from bytes, then checks their shaping, metrics and rasterised glyphs.
 * A failed load yields a false result whose error text names the source, and a good one holds the
 * font. Text passes from code points to glyph indices or shaped glyphs, and a glyph index with a
 * pixel size and a smoothing mode gives a coverage bitmap. Most checks compare properties, such as
 * ink or no ink, or one font against another, and not stored images.
 */
#include "engine/text/font.hpp"

#include "text_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>

namespace {

using engine::text::Font;
using engine::text::Smoothing;

TEST(FontLoading, MissingFileGivesAnErrorNamingThePath) {
    const auto result = Font::from_file("/nonexistent/fonts/Nothing.ttf");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("/nonexistent/fonts/Nothing.ttf"), std::string::npos) << result.error;
}

TEST(FontLoading, DirectoryGivesAnErrorNamingThePath) {
    const auto result = Font::from_file(std::string(VELMORAN_SOURCE_DIR) + "/assets/fonts");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("assets/fonts"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("it is a directory"), std::string::npos) << result.error;
}

TEST(FontLoading, BytesThatAreNoFontGiveAnErrorNamingTheSource) {
    // The second argument is only the name to use in errors, so the message can point at the
    // source although no file is read.
    const auto garbage = Font::from_bytes({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}, "ui/readme.txt");
    EXPECT_FALSE(garbage);
    EXPECT_NE(garbage.error.find("ui/readme.txt is not a usable font"), std::string::npos) << garbage.error;

    const auto empty = Font::from_bytes({}, "empty.ttf");
    EXPECT_FALSE(empty);
    EXPECT_NE(empty.error.find("empty.ttf"), std::string::npos) << empty.error;
}

TEST(FontLoading, FontLoadedOnAnotherThreadIsUsableHere) {
    auto loading = std::async(std::launch::async, [] {
        return Font::from_file(std::string(VELMORAN_SOURCE_DIR) + "/assets/fonts/VerdanaBd.ttf");
    });
    const auto result = loading.get();
    ASSERT_TRUE(result) << result.error;
    EXPECT_NE(result.font->glyph_index(U'V'), 0u);
    // Fonts loaded separately must have different ids, even when they were made on different
    // threads.
    EXPECT_NE(result.font->id(), text_test::regular_font()->id());
}

// Shapings are kept and handed out again: each answer must still be the one
// a font that never shaped before gives, whatever was shaped before it.
TEST(FontShaping, EveryTextSizeAndFeatureChoiceGetsItsOwnShaping) {
    const auto path = std::string(VELMORAN_SOURCE_DIR) + "/assets/fonts/Verdana.ttf";
    const auto used = Font::from_file(path);
    ASSERT_TRUE(used) << used.error;
    using CodePoints = std::vector<std::pair<char32_t, std::uint32_t>>;
    // Pairs each character with a cluster number that counts up from `first_cluster`: "AVATAR"
    // from 7 gives A 7, V 8, A 9, T 10, A 11, R 12.
    const auto points = [](std::u32string_view text, std::uint32_t first_cluster) {
        CodePoints out;
        for (const char32_t c : text) out.push_back({c, first_cluster++});
        return out;
    };
    struct Case {
        const char* what;
        CodePoints code_points;
        float size;
        bool features;
    };
    // The order matters, as one font shapes them all in turn. Neighbouring cases differ in size,
    // features, first cluster or text, so a kept shaping found by too few of these would be wrong
    // here. The last two ask again for shapings that were made earlier.
    const Case cases[] = {
        {"AVATAR at 16", points(U"AVATAR", 0), 16, true},
        {"AVATAR at 32", points(U"AVATAR", 0), 32, true},
        {"AVATAR without kerning", points(U"AVATAR", 0), 16, false},
        {"AVATAR further along the line", points(U"AVATAR", 7), 16, true},
        {"another word", points(U"Wave", 0), 16, true},
        {"AVATAR at 16 again", points(U"AVATAR", 0), 16, true},
        {"AVATAR at 32 again", points(U"AVATAR", 0), 32, true},
    };
    const auto same = [](const std::vector<engine::text::ShapedGlyph>& a,
                         const std::vector<engine::text::ShapedGlyph>& b) {
        // Giving both end iterators makes a difference in length count as a mismatch. The floats
        // are compared exactly, since equal input must give equal output and not merely a close
        // one.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.glyph_id == y.glyph_id && x.cluster == y.cluster && x.x_advance == y.x_advance &&
                   x.x_offset == y.x_offset && x.y_offset == y.y_offset;
        });
    };
    for (const Case& c : cases) {
        // A new font for each case has no earlier shapings to hand out, so its answer is the
        // reference.
        const auto fresh = Font::from_file(path);
        ASSERT_TRUE(fresh) << fresh.error;
        EXPECT_TRUE(same(used.font->shape(c.code_points, c.size, c.features),
                         fresh.font->shape(c.code_points, c.size, c.features)))
            << c.what;
    }
}

TEST(FontMetrics, ScaleWithThePixelSize) {
    const auto font = text_test::regular_font();
    ASSERT_TRUE(font);
    const auto m11 = font->metrics(11.0f);
    const auto m22 = font->metrics(22.0f);
    EXPECT_GT(m11.ascent, 0.0f);
    // The descent is a positive distance below the baseline, not a negative coordinate.
    EXPECT_GT(m11.descent, 0.0f);
    EXPECT_GE(m11.line_gap, 0.0f);
    EXPECT_GT(m11.line_height(), 11.0f);  // a line is taller than the em
    // 22 is twice 11, so the line height must double too. Metrics rounded to whole pixels at each
    // size could break this.
    EXPECT_FLOAT_EQ(m22.line_height(), 2.0f * m11.line_height());
}

// Whether at least one pixel has coverage. A bitmap with no pixels counts as having no ink.
bool any_ink(const engine::text::GlyphBitmap& b) {
    return std::any_of(b.coverage.begin(), b.coverage.end(), [](auto c) { return c != 0; });
}

// The characters the game's own strings use beyond ASCII; each must be a real
// glyph of the interface font, not the .notdef box.
class SpecialCharacters : public ::testing::TestWithParam<char32_t> {};

TEST_P(SpecialCharacters, HaveARealGlyphWithInkInBothSmoothings) {
    const auto font = text_test::regular_font();
    ASSERT_TRUE(font);
    const auto glyph = font->glyph_index(GetParam());
    ASSERT_NE(glyph, 0u);
    EXPECT_TRUE(any_ink(font->rasterize(glyph, 11.0f, Smoothing::AntiAliased)));
    EXPECT_TRUE(any_ink(font->rasterize(glyph, 11.0f, Smoothing::None)));
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialCharacters,
                         ::testing::Values(U'\u2014', U'\u2022', U'\u2212', U'\u00d7', U'\u00b7'));

TEST(GlyphRasterising, MonochromeHasOnlyEmptyOrFullPixelsWhileSmoothingBlends) {
    const auto font = text_test::regular_font();
    ASSERT_TRUE(font);
    const auto glyph = font->glyph_index(U'@');
    const auto mono = font->rasterize(glyph, 11.0f, Smoothing::None);
    // Comes before the loop, which would pass without checking anything if the bitmap were empty.
    ASSERT_TRUE(any_ink(mono));
    for (auto c : mono.coverage) ASSERT_TRUE(c == 0 || c == 255) << int(c);

    const auto smooth = font->rasterize(glyph, 11.0f, Smoothing::AntiAliased);
    EXPECT_TRUE(std::any_of(smooth.coverage.begin(), smooth.coverage.end(), [](auto c) { return c > 0 && c < 255; }));
}

TEST(GlyphRasterising, MissingCharacterFallsBackToNotdefWithInk) {
    const auto font = text_test::regular_font();
    ASSERT_TRUE(font);
    // A private use code point that the interface font does not cover. Index 0 is the .notdef
    // glyph, and its ink is what makes an unsupported character show up as a box instead of
    // vanishing.
    EXPECT_EQ(font->glyph_index(U'\U0010FFFD'), 0u);
    EXPECT_TRUE(any_ink(font->rasterize(0, 11.0f, Smoothing::AntiAliased)));
}

TEST(GlyphRasterising, SpaceHasNoInk) {
    const auto font = text_test::regular_font();
    ASSERT_TRUE(font);
    const auto bitmap = font->rasterize(font->glyph_index(U' '), 11.0f, Smoothing::AntiAliased);
    // Holds for an empty bitmap as well as for one whose pixels are all zero, so either form is
    // accepted for a space.
    EXPECT_FALSE(any_ink(bitmap));
}

}  // namespace
