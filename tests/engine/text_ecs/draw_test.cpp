// World text drawn offscreen and read back.
#include "support.hpp"
#include "tests/engine/support/offscreen.hpp"

#include <array>

namespace text_ecs_test {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A 64 × 48 offscreen window whose camera shows 64 × 48 world units, black.
class TextDrawTest : public testing::Test {
protected:
    void SetUp() override {
        test::add_offscreen_window(app, kWidth, kHeight);
        add_plugins(app);
        app.update();
        if (!test::has_renderer(app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
        font = add_font(app);
        spawn_camera(app.world(), {}, kWidth, kHeight);
    }

    // Draws centred text and returns the window's pixels.
    render::CapturedImage draw(Smoothing smoothing, Entity& text, const char* content = "HI") {
        Text t = Text::single(content, font, 24, Color{1, 0, 0, 1});
        t.sections[0].smoothing = smoothing;
        text = app.world().spawn(Text2d{}, std::move(t));
        app.update();
        app.update();
        auto shot = render::capture(app.world(), CameraTarget::window());
        EXPECT_TRUE(shot) << shot.error;
        return shot.image;
    }

    App app;
    FontHandle font;
};

struct Census {
    int red = 0, intermediate = 0, outside = 0;
};

// Counts lit pixels: fully red, blended, and lit outside the text's box
// (centred on the window, with one pixel of slack for rounding).
Census census(const render::CapturedImage& image, text::Vec2 box) {
    Census c;
    const float left = kWidth / 2.0f - box.x / 2 - 1, right = kWidth / 2.0f + box.x / 2 + 1;
    const float top = kHeight / 2.0f - box.y / 2 - 1, bottom = kHeight / 2.0f + box.y / 2 + 1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
            EXPECT_EQ(p[1], 0) << x << "," << y;
            EXPECT_EQ(p[2], 0) << x << "," << y;
            if (p[0] == 0) continue;
            if (p[0] == 255) ++c.red;
            else ++c.intermediate;
            if (x < left || x + 1 > right || y < top || y + 1 > bottom) ++c.outside;
        }
    return c;
}

TEST_F(TextDrawTest, MonochromeTextIsDrawnInItsBoxWithoutIntermediateAlpha) {
    Entity e;
    const auto image = draw(Smoothing::None, e);
    ASSERT_EQ(image.width, kWidth);
    const Census c = census(image, app.world().get<TextLayoutInfo>(e)->layout.size);
    EXPECT_GT(c.red, 40);
    EXPECT_EQ(c.intermediate, 0);
    EXPECT_EQ(c.outside, 0);
}

TEST_F(TextDrawTest, SmoothTextBlendsItsEdges) {
    Entity e;
    const auto image = draw(Smoothing::AntiAliased, e);
    const Census c = census(image, app.world().get<TextLayoutInfo>(e)->layout.size);
    EXPECT_GT(c.red + c.intermediate, 40);
    EXPECT_GT(c.intermediate, 0);
    EXPECT_EQ(c.outside, 0);
}

// The atlas keeps the glyphs; its page image gives its pixels up once
// uploaded, and glyphs added later still reach the screen.
TEST_F(TextDrawTest, GlyphsAddedLaterAreDrawnFromAPageImageThatHoldsNoPixels) {
    Entity first;
    draw(Smoothing::None, first);
    app.world().despawn(first);
    Entity later;
    const auto image = draw(Smoothing::None, later, "WM");
    const Census c = census(image, app.world().get<TextLayoutInfo>(later)->layout.size);
    EXPECT_GT(c.red, 40);
    EXPECT_EQ(c.outside, 0);
    const auto& glyphs = *app.world().resource<TextGlyphs>();
    ASSERT_EQ(glyphs.pages.size(), 1u);
    const render::Image* page = app.world().resource<asset::Assets<render::Image>>()->get(glyphs.pages[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->has_pixels());
    EXPECT_GT(page->width(), 0);
}

}  // namespace
}  // namespace text_ecs_test
