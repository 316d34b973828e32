// Outlined text drawn offscreen and read back: the outline colour round the
// ink by the outline width, the text colour over it, nothing beyond; of two
// overlapping outlined texts, the one in front whole over the one behind.
#include "support.hpp"

#include "engine/render/screenshot.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/window/window.hpp"
#include "tests/engine/support/offscreen.hpp"

#include <array>
#include <cstdlib>
#include <functional>

namespace text_outline_test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 48;
using Rgba = std::array<std::uint8_t, 4>;
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// A 96 × 48 offscreen window at scale factor 1, cleared to white by a camera
// whose 96 × 48 units cover it.
class OutlineDrawTest : public testing::Test {
protected:
    void SetUp() override {
        engine::test::add_offscreen_window(app, kWidth, kHeight);
        add_plugins(app);
        app.update();
        if (!engine::test::has_renderer(app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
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

    // Draws the text red to learn where its ink is, then in `text_color`
    // with `outline`: the ink shows the text colour (the text lies over its
    // outline), the pixels `outline.width` steps right, left, down or up of
    // the ink show the outline colour, and nothing else changes.
    void check_outline(Entity e, text::Color text_color, Rgba text_rgba, TextOutline outline, Rgba outline_rgba) {
        const std::vector<Rgba> red = draw();
        std::vector<bool> ink(red.size());
        int inked = 0;
        for (std::size_t i = 0; i < red.size(); ++i) {
            ink[i] = red[i] == kRed;
            inked += ink[i];
            ASSERT_TRUE(ink[i] || red[i] == kWhite) << "pixel " << i << " is neither ink nor background";
        }
        ASSERT_GT(inked, 40);

        app.world().get_mut<text::Text>(e)->edit().sections[0].color = text_color;
        app.world().insert(e, outline);
        const std::vector<Rgba> outlined = draw();
        const auto inked_at = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < kWidth && y < kHeight && ink[static_cast<std::size_t>(y) * kWidth + x];
        };
        const int w = static_cast<int>(outline.width);
        int rim = 0, wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool here = inked_at(x, y);
                const bool beside = inked_at(x - w, y) || inked_at(x + w, y) || inked_at(x, y - w) || inked_at(x, y + w);
                const Rgba expected = here ? text_rgba : beside ? outline_rgba : kWhite;
                const Rgba got = outlined[static_cast<std::size_t>(y) * kWidth + x];
                rim += !here && got == outline_rgba;
                if (got != expected && ++wrong <= 10)
                    ADD_FAILURE() << "at (" << x << ", " << y << "): " << int(got[0]) << "," << int(got[1]) << ","
                                  << int(got[2]) << (here ? " on ink" : beside ? " beside ink" : " away from ink");
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(rim, inked / 2) << "the outline shows around the glyphs";

        // Without its outline only the text is left.
        app.world().remove<TextOutline>(e);
        const std::vector<Rgba> plain = draw();
        for (std::size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(plain[i], ink[i] ? text_rgba : kWhite) << i;
    }

    // Red, its top-left corner at whole pixels, so the glyphs sit on the
    // pixel grid.
    Entity world_text() {
        return app.world().spawn(text::Text2d{}, text(text::Color{1, 0, 0, 1}), text::anchors::top_left,
                                 Transform::from_xyz(-38, 16, 0));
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
    check_outline(app.world().spawn(ui::UiText{}, n, text(text::Color{1, 0, 0, 1})), text::Color{1, 1, 1, 1},
                  kWhite, TextOutline{}, kBlack);
}

TEST_F(OutlineDrawTest, WorldTextShowsItsDarkOutline) {
    check_outline(world_text(), text::Color{1, 1, 1, 1}, kWhite, TextOutline{}, kBlack);
}

// Wider rims reach past the atlas's padding and into the neighbouring
// glyphs' quads; each glyph's ink stays over every rim.
TEST_F(OutlineDrawTest, WorldTextRimHasItsColourAndWidthUnderEveryGlyph) {
    for (const float width : {2.0f, 3.0f}) {
        SCOPED_TRACE(width);
        const Entity e = world_text();
        check_outline(e, text::Color{0, 1, 0, 1}, kGreen, TextOutline{width, render::Color::linear(0, 0, 1, 1)}, kBlue);
        app.world().despawn(e);
    }
}

// Two outlined texts overlapping, in world text (the one in front nearer the
// camera) and in the interface (the one in front spawned later). The text in
// front is drawn whole over the one behind: its outline covers the glyphs
// behind it, and the outline behind it lies under its glyphs. Where both
// texts share one atlas page their glyphs are drawn in one batch, which must
// not lay down every outline before every glyph.
class OverlapDrawTest : public OutlineDrawTest, public testing::WithParamInterface<bool> {
protected:
    bool interface() const { return GetParam(); }

    // A text with its top-left corner at window pixel (x, y); world text at
    // depth z.
    Entity spawn_text(int x, int y, float z, text::Color color) {
        if (interface()) {
            ui::Node n;
            n.position_type = ui::PositionType::Absolute;
            n.left = ui::Val::px(static_cast<float>(x));
            n.top = ui::Val::px(static_cast<float>(y));
            return app.world().spawn(ui::UiText{}, n, text(color));
        }
        return app.world().spawn(text::Text2d{}, text(color), text::anchors::top_left,
                                 Transform::from_xyz(static_cast<float>(x - kWidth / 2),
                                                     static_cast<float>(kHeight / 2 - y), z));
    }

    // Where a text drawn alone in red has its ink.
    std::vector<bool> ink_alone(int x, int y, float z) {
        const Entity e = spawn_text(x, y, z, text::Color{1, 0, 0, 1});
        const std::vector<Rgba> drawn = draw();
        app.world().despawn(e);
        std::vector<bool> ink(drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            ink[i] = drawn[i] == kRed;
            EXPECT_TRUE(ink[i] || drawn[i] == kWhite) << "pixel " << i << " is neither ink nor background";
        }
        return ink;
    }

    // The picture drawn last, as a PNG in VELMORAN_SHOTS_DIR (else the
    // temporary folder's velmoran_shots), to look at.
    void save_picture(const std::string& name) {
        const char* dir = std::getenv("VELMORAN_SHOTS_DIR");
        const std::filesystem::path folder =
            dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path() / "velmoran_shots";
        std::filesystem::create_directories(folder);
        auto shot = render::capture(app.world(), render::CameraTarget::window());
        ASSERT_TRUE(shot) << shot.error;
        EXPECT_TRUE(render::write_png(folder / name, shot.image.width, shot.image.height, shot.image.pixels).ok())
            << (folder / name).string();
    }
};

TEST_P(OverlapDrawTest, TheTextInFrontIsDrawnWholeOverTheOneBehind) {
    if (interface()) app.world().insert(camera, ui::UiCamera{});
    // The front text lies 5 pixels right of and 3 below the one behind, so
    // their strokes cross and run side by side.
    constexpr int kBackX = 10, kBackY = 8, kFrontX = 15, kFrontY = 11;
    const std::vector<bool> back_ink = ink_alone(kBackX, kBackY, 0);
    const std::vector<bool> front_ink = ink_alone(kFrontX, kFrontY, 1);

    // Behind: green with a blue outline; in front: red with a black one.
    const Entity back = spawn_text(kBackX, kBackY, 0, text::Color{0, 1, 0, 1});
    app.world().insert(back, TextOutline{1, render::Color::linear(0, 0, 1, 1)});
    const Entity front = spawn_text(kFrontX, kFrontY, 1, text::Color{1, 0, 0, 1});
    app.world().insert(front, TextOutline{});
    const std::vector<Rgba> drawn = draw();
    save_picture(interface() ? "outlines_overlap_interface.png" : "outlines_overlap_world.png");

    const auto at = [](const std::vector<bool>& ink, int x, int y) {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && ink[static_cast<std::size_t>(y) * kWidth + x];
    };
    const auto beside = [&](const std::vector<bool>& ink, int x, int y) {
        return !at(ink, x, y) && (at(ink, x - 1, y) || at(ink, x + 1, y) || at(ink, x, y - 1) || at(ink, x, y + 1));
    };
    // Where the front text's outline crosses a glyph behind it, and where
    // its glyphs cross the outline behind: how many such pixels, how many of
    // them drawn wrong.
    int outline_over_glyph = 0, outline_over_glyph_wrong = 0, glyph_over_outline = 0, glyph_over_outline_wrong = 0;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgba got = drawn[static_cast<std::size_t>(y) * kWidth + x];
            const Rgba expected = at(front_ink, x, y)       ? kRed
                                  : beside(front_ink, x, y) ? kBlack
                                  : at(back_ink, x, y)      ? kGreen
                                  : beside(back_ink, x, y)  ? kBlue
                                                            : kWhite;
            if (beside(front_ink, x, y) && at(back_ink, x, y)) {
                ++outline_over_glyph;
                outline_over_glyph_wrong += got != kBlack;
            }
            if (at(front_ink, x, y) && beside(back_ink, x, y)) {
                ++glyph_over_outline;
                glyph_over_outline_wrong += got != kRed;
            }
            if (got != expected && ++wrong <= 10)
                ADD_FAILURE() << "at (" << x << ", " << y << "): " << int(got[0]) << "," << int(got[1]) << ","
                              << int(got[2]) << ", not " << int(expected[0]) << "," << int(expected[1]) << ","
                              << int(expected[2]);
        }
    EXPECT_EQ(wrong, 0);
    ASSERT_GT(outline_over_glyph, 5) << "the texts overlap where the test looks";
    ASSERT_GT(glyph_over_outline, 5) << "the texts overlap where the test looks";
    EXPECT_EQ(outline_over_glyph_wrong, 0) << "of " << outline_over_glyph
                                           << " pixels where the front outline lies over a glyph behind";
    EXPECT_EQ(glyph_over_outline_wrong, 0) << "of " << glyph_over_outline
                                           << " pixels where a front glyph lies over the outline behind";
}

INSTANTIATE_TEST_SUITE_P(WorldAndInterface, OverlapDrawTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Interface" : "World";
                         });

}  // namespace
}  // namespace text_outline_test
