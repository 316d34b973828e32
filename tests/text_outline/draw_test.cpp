// Outlined text drawn offscreen and read back: white text on a white
// background shows only through its dark outline.
#include "support.hpp"

#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/window/window.hpp"
#include "tests/engine/support/offscreen.hpp"

#include <array>
#include <functional>

namespace text_outline_test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 48;
using Rgba = std::array<std::uint8_t, 4>;
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// A 96 × 48 offscreen window at scale factor 1, cleared to white by a camera
// whose 96 × 48 units cover it.
class OutlineDrawTest : public testing::Test {
protected:
    void SetUp() override {
        engine::test::add_offscreen_window(app, kWidth, kHeight);
        add_plugins(app);
        app.update();
        if (!engine::test::has_renderer(app)) GTEST_SKIP() << "no offscreen renderer here";
        font = add_font(app);
        render::Camera2d camera;
        camera.clear_color = render::Color::white();
        render::OrthographicProjection p;
        p.width = kWidth;
        p.height = kHeight;
        this->camera = app.world().spawn(camera, p, Transform{});
    }

    // Crisp glyphs, so that every pixel is either ink or background.
    text::Text text(text::Color color) {
        text::Text t = text::Text::single("HIX", font, 24, color);
        t.sections[0].smoothing = text::Smoothing::None;
        return t;
    }

    std::vector<Rgba> draw() {
        app.update();
        app.update();
        auto shot = render::capture(app.world(), render::CameraTarget::window());
        EXPECT_TRUE(shot) << shot.error;
        EXPECT_EQ(shot.image.width, kWidth);
        EXPECT_EQ(shot.image.height, kHeight);
        std::vector<Rgba> out(static_cast<std::size_t>(kWidth) * kHeight);
        for (std::size_t i = 0; i < out.size() && i * 4 + 3 < shot.image.pixels.size(); ++i)
            for (int c = 0; c < 4; ++c) out[i][c] = shot.image.pixels[i * 4 + c];
        return out;
    }

    // Draws the text red to learn where its ink is, then white with a
    // default outline: the ink stays white (the text lies over its outline),
    // the pixels one step right, left, down or up of the ink turn black, and
    // nothing else changes.
    void check_outline(Entity e) {
        const std::vector<Rgba> red = draw();
        std::vector<bool> ink(red.size());
        int inked = 0;
        for (std::size_t i = 0; i < red.size(); ++i) {
            ink[i] = red[i] == kRed;
            inked += ink[i];
            ASSERT_TRUE(ink[i] || red[i] == kWhite) << "pixel " << i << " is neither ink nor background";
        }
        ASSERT_GT(inked, 40);

        app.world().get_mut<text::Text>(e)->edit().sections[0].color = text::Color{1, 1, 1, 1};
        app.world().insert(e, TextOutline{});
        const std::vector<Rgba> outlined = draw();
        const auto inked_at = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < kWidth && y < kHeight && ink[static_cast<std::size_t>(y) * kWidth + x];
        };
        int rim = 0, wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool here = inked_at(x, y);
                const bool beside = inked_at(x - 1, y) || inked_at(x + 1, y) || inked_at(x, y - 1) || inked_at(x, y + 1);
                const Rgba expected = here ? kWhite : beside ? kBlack : kWhite;
                const Rgba got = outlined[static_cast<std::size_t>(y) * kWidth + x];
                rim += got == kBlack;
                if (got != expected && ++wrong <= 10)
                    ADD_FAILURE() << "at (" << x << ", " << y << "): " << int(got[0]) << "," << int(got[1]) << ","
                                  << int(got[2]) << (here ? " on ink" : beside ? " beside ink" : " away from ink");
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(rim, inked / 2) << "the outline shows around the glyphs";

        // Without its outline the white text vanishes on white.
        app.world().remove<TextOutline>(e);
        for (const Rgba& p : draw()) ASSERT_EQ(p, kWhite);
    }

    App app;
    text::FontHandle font;
    Entity camera;
};

TEST_F(OutlineDrawTest, InterfaceTextShowsItsDarkOutline) {
    app.world().insert(camera, ui::UiCamera{});
    ui::Node n;
    n.position_type = ui::PositionType::Absolute;
    n.left = ui::Val::px(10);
    n.top = ui::Val::px(8);
    check_outline(app.world().spawn(ui::UiText{}, n, text(text::Color{1, 0, 0, 1})));
}

TEST_F(OutlineDrawTest, WorldTextShowsItsDarkOutline) {
    // Top-left corner at whole pixels, so the glyphs sit on the pixel grid.
    check_outline(app.world().spawn(text::Text2d{}, text(text::Color{1, 0, 0, 1}), text::anchors::top_left,
                                    Transform::from_xyz(-38, 16, 0)));
}

}  // namespace
}  // namespace text_outline_test
