/*
 * Checks when a cached text layout is rebuilt and when it is kept. The fixture makes one layout up
 * front; each test then passes the same or a changed block to update() and reads the return value,
 * the generation and the stored glyphs. A rebuild returns true and raises the generation by one,
 * while a colour change alters the stored glyphs without either sign. A parameter table supplies
 * the changes that must cause a rebuild.
 */
#include "engine/text/layout_cache.hpp"

#include "text_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using engine::text::CachedTextLayout;
using engine::text::GlyphCache;
using engine::text::TextBlock;

class LayoutCache : public ::testing::Test {
protected:
    // The first update() has to report a new layout, so every test starts from a filled cache. A
    // fatal failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(text_test::regular_font());
        base = text_test::block("Anna says:\nhello", 180.0f, engine::text::Justify::Center);
        ASSERT_TRUE(cached.update(base, glyphs));
    }
    GlyphCache glyphs;
    TextBlock base;
    CachedTextLayout cached;
};

TEST_F(LayoutCache, UnchangedInputIsNotLaidOutAgain) {
    const auto generation = cached.generation();
    // The address of the glyph storage is kept because equal contents alone would not show that
    // the vector was left in place.
    const auto* first_glyph = cached.layout().glyphs.data();
    EXPECT_FALSE(cached.update(base, glyphs));
    EXPECT_EQ(cached.generation(), generation);
    EXPECT_EQ(cached.layout().glyphs.data(), first_glyph);
}

// Each change that can move a glyph must lead to a new layout.
struct Change {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    std::function<void(TextBlock&)> apply;
};

class LayoutCacheChange : public LayoutCache, public ::testing::WithParamInterface<Change> {};

TEST_P(LayoutCacheChange, LaysOutAgainAndCountsAGeneration) {
    const auto generation = cached.generation();
    // The change goes into a copy, which leaves base equal to what the cache was last given.
    TextBlock changed = base;
    GetParam().apply(changed);
    EXPECT_TRUE(cached.update(changed, glyphs));
    EXPECT_EQ(cached.generation(), generation + 1);
    // Passing the changed block again must be a hit, which shows that the rebuild also replaced
    // the input used for comparison.
    EXPECT_FALSE(cached.update(changed, glyphs));
}

// Each row changes one property of the base block, so a property left out of the comparison fails
// under its own name. A new field that affects glyph positions needs a row here.
INSTANTIATE_TEST_SUITE_P(
    Table, LayoutCacheChange,
    ::testing::Values(
        Change{"text", [](TextBlock& b) { b.sections[0].text += "!"; }},
        Change{"size", [](TextBlock& b) { b.sections[0].size = 12.0f; }},
        Change{"smoothing", [](TextBlock& b) { b.sections[0].smoothing = engine::text::Smoothing::None; }},
        Change{"features", [](TextBlock& b) { b.sections[0].features = engine::text::FontFeatures::Off; }},
        Change{"line_height", [](TextBlock& b) { b.sections[0].line_height = engine::text::LineHeight::absolute(13); }},
        Change{"font", [](TextBlock& b) {
                   b.sections[0].font = engine::text::Font::from_file(
                       std::string(VELMORAN_SOURCE_DIR) + "/assets/fonts/VerdanaBd.ttf").font;
               }},
        Change{"max_width", [](TextBlock& b) { b.max_width = 40.0f; }},
        Change{"unbounded", [](TextBlock& b) { b.max_width.reset(); }},
        Change{"justify", [](TextBlock& b) { b.justify = engine::text::Justify::Right; }},
        Change{"scale_factor", [](TextBlock& b) { b.scale_factor = 1.5f; }},
        Change{"added_section", [](TextBlock& b) { b.sections.push_back(text_test::section("x")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A caller that watches only the return value or the generation will not notice a colour change;
// it has to read the colours from the layout again.
TEST_F(LayoutCache, ColourChangeRecoloursWithoutANewLayout) {
    const auto generation = cached.generation();
    TextBlock faded = base;
    faded.sections[0].color.a = 0.25f;
    EXPECT_FALSE(cached.update(faded, glyphs));
    EXPECT_EQ(cached.generation(), generation);
    // Without any glyphs the loop below would pass and prove nothing.
    ASSERT_FALSE(cached.layout().glyphs.empty());
    for (const auto& g : cached.layout().glyphs) EXPECT_EQ(g.color.a, 0.25f);
}

TEST_F(LayoutCache, FailedLayoutKeepsThePreviousOne) {
    const auto generation = cached.generation();
    const auto size = cached.layout().size;
    TextBlock broken = base;
    broken.sections[0].size = -3.0f;
    EXPECT_THROW(cached.update(broken, glyphs), std::invalid_argument);
    EXPECT_EQ(cached.generation(), generation);
    EXPECT_EQ(cached.layout().size, size);
    // The original block is still a hit after the exception, so the rejected input was not
    // recorded as the latest one.
    EXPECT_FALSE(cached.update(base, glyphs));
}

}  // namespace
