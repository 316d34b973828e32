/*
 * Packs solid-valued bitmaps into an atlas and reads them back through the returned locations, so
 * a moved, overwritten or badly placed glyph shows as a wrong alpha value. The atlas tests use
 * small pages to reach the page limit after a few glyphs and need no font. The last test puts a
 * glyph cache on top and checks which requests share an atlas entry. A location is empty when a
 * glyph was not stored, so the tests check it before they read its rect.
 */
#include "engine/text/glyph_atlas.hpp"
#include "engine/text/glyph_cache.hpp"

#include "text_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::text::AtlasLocation;
using engine::text::GlyphAtlas;
using engine::text::PixelRect;

std::vector<std::uint8_t> solid(std::uint32_t w, std::uint32_t h, std::uint8_t value) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h, value);
}

// Adding 1 to each far edge makes touching rects count as overlapping. With a at x 1 and width 6,
// b at x 7 gives 7 < 8 and collides on that axis, while b at x 8 gives 8 < 8 and is clear. Both
// axes must collide for the result to be true.
bool overlaps_with_padding(const PixelRect& a, const PixelRect& b) {
    // Two rects must keep at least one empty pixel between them.
    return a.x < b.x + b.width + 1 && b.x < a.x + a.width + 1 && a.y < b.y + b.height + 1 &&
           b.y < a.y + a.height + 1;
}

// ASSERT_EQ returns from this helper only, so one bad pixel ends the scan of this glyph and the
// calling test goes on to the next one.
void expect_holds(const GlyphAtlas& atlas, const AtlasLocation& loc, std::uint8_t value) {
    const auto& page = atlas.page(loc.page);
    for (std::uint32_t y = loc.rect.y; y < loc.rect.y + loc.rect.height; ++y) {
        for (std::uint32_t x = loc.rect.x; x < loc.rect.x + loc.rect.width; ++x) {
            ASSERT_EQ(page.alpha_at(x, y), value) << "at " << x << "," << y;
        }
    }
}

TEST(GlyphAtlas, GrowsToASecondPageWithoutMovingEarlierGlyphs) {
    GlyphAtlas atlas(32);
    std::vector<AtlasLocation> placed;
    // Each square gets its own fill value, starting at 1 so that none looks like empty page. With
    // its gap a square takes about 7 by 7 pixels, so a 32 px page fills long before the 8-bit
    // counter could wrap.
    for (std::uint8_t i = 1; atlas.page_count() < 2; ++i) {
        const auto pixels = solid(6, 6, i);
        const auto loc = atlas.add(6, 6, pixels.data());
        ASSERT_TRUE(loc);
        placed.push_back(*loc);
    }
    // The loop stops as soon as a second page exists, so the last square is the one that opened
    // it.
    ASSERT_EQ(placed.back().page, 1u);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        expect_holds(atlas, placed[i], static_cast<std::uint8_t>(i + 1));
        for (std::size_t j = 0; j < i; ++j) {
            // Rects on different pages may have the same coordinates, so only pairs on one page
            // are compared.
            if (placed[i].page == placed[j].page) {
                EXPECT_FALSE(overlaps_with_padding(placed[i].rect, placed[j].rect)) << i << " vs " << j;
            }
        }
    }
}

TEST(GlyphAtlas, PixelsAroundAGlyphStayTransparentWhite) {
    GlyphAtlas atlas(16);
    const auto pixels = solid(3, 3, 255);
    const auto loc = atlas.add(3, 3, pixels.data());
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->rect, (PixelRect{1, 1, 3, 3}));
    const auto& page = atlas.page(0);
    // The glyph covers 1 to 3 on both axes, so rows and columns 0 and 4 form the ring around it,
    // corners included.
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(page.alpha_at(i, 0), 0);
        EXPECT_EQ(page.alpha_at(0, i), 0);
        EXPECT_EQ(page.alpha_at(4, i), 0);
        EXPECT_EQ(page.alpha_at(i, 4), 0);
    }
    EXPECT_EQ(page.rgba()[0], 255);  // colour channels are white everywhere
    // Pixel (1, 1) lies inside the glyph: in a page 16 wide with four bytes per pixel its red byte
    // is at 17 * 4 = 68.
    EXPECT_EQ(page.rgba()[(1 * 16 + 1) * 4 + 0], 255);
}

TEST(GlyphAtlas, DirtyRegionCoversEveryWriteUntilTaken) {
    GlyphAtlas atlas(64);
    const auto a = solid(4, 10, 9);
    const auto b = solid(8, 3, 9);
    const auto la = atlas.add(4, 10, a.data());
    const auto lb = atlas.add(8, 3, b.data());
    ASSERT_TRUE(la && lb);
    // Nothing is taken between the two adds, so this one region has to contain both rects. It may
    // be larger than their union.
    auto dirty = atlas.page(0).take_dirty();
    ASSERT_TRUE(dirty);
    for (const auto& r : {la->rect, lb->rect}) {
        EXPECT_LE(dirty->x, r.x);
        EXPECT_LE(dirty->y, r.y);
        EXPECT_GE(dirty->x + dirty->width, r.x + r.width);
        EXPECT_GE(dirty->y + dirty->height, r.y + r.height);
    }
    EXPECT_FALSE(atlas.page(0).is_dirty());
    EXPECT_FALSE(atlas.page(0).take_dirty());
}

TEST(GlyphAtlas, GlyphLargerThanAPageIsRefused) {
    GlyphAtlas atlas(16);
    const auto pixels = solid(15, 15, 1);  // 17 px with padding
    EXPECT_FALSE(atlas.add(15, 15, pixels.data()));
    // The refusal comes before a page is opened, so an impossible glyph leaves no empty page
    // behind.
    EXPECT_EQ(atlas.page_count(), 0u);
}

TEST(GlyphAtlas, NormalisedRectIsThePixelRectOverThePageSize) {
    GlyphAtlas atlas(64);
    const PixelRect r{16, 8, 8, 32};
    // 16/64 = 0.25 and 8/64 = 0.125; the far corner is (16+8)/64 = 0.375 and (8+32)/64 = 0.625.
    // All four are exact in binary, so plain equality works.
    EXPECT_EQ(atlas.uv_min(r), (engine::text::Vec2{0.25f, 0.125f}));
    EXPECT_EQ(atlas.uv_max(r), (engine::text::Vec2{0.375f, 0.625f}));
}

TEST(GlyphCache, RasterisesEachGlyphOncePerSizeAndSmoothing) {
    const auto font = text_test::regular_font();
    ASSERT_TRUE(font);
    engine::text::GlyphCache cache(128);
    const auto id = font->glyph_index(U'g');
    const auto first = cache.get(*font, id, 11.0f, engine::text::Smoothing::AntiAliased);
    const auto again = cache.get(*font, id, 11.0f, engine::text::Smoothing::AntiAliased);
    ASSERT_TRUE(first.location);
    EXPECT_EQ(first.location, again.location);
    EXPECT_EQ(cache.size(), 1u);
    // Smoothing and size are both part of the key: each of these requests differs from the first
    // in one of them, which takes the count from 1 to 3.
    const auto mono = cache.get(*font, id, 11.0f, engine::text::Smoothing::None);
    const auto bigger = cache.get(*font, id, 22.0f, engine::text::Smoothing::AntiAliased);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_NE(mono.location, first.location);
    ASSERT_TRUE(bigger.location);
    EXPECT_GT(bigger.location->rect.height, first.location->rect.height);
}

}  // namespace
