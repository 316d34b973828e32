// Interface drawing offscreen: node pixels read back from the window.
#include "engine/asset/plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/window/window.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <vector>

namespace engine::ui {
namespace {

using render::Color;
using Rgba = std::array<int, 4>;

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr float kTau = 2 * std::numbers::pi_v<float>;
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// Each channel within 2 of the other: blending and sRGB rounding.
bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

int to_srgb_byte(float linear) {
    const float c = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
}

// A 96 × 64 offscreen window at scale factor 1 with an interface camera
// cleared to black: one logical pixel is one window pixel.
class UiDrawTest : public testing::Test {
protected:
    void SetUp() override {
        window::WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.mode = window::WindowMode::Offscreen;
        app.add_plugin(window::WindowPlugin{settings});
        app.add_plugin(asset::AssetPlugin{VELMORAN_SOURCE_DIR});
        app.add_plugin(TransformPlugin{});
        app.add_plugin(render::RenderPlugin{});
        app.add_plugin(UiPlugin{});
        app.add_plugin(UiRenderPlugin{});
        app.update();
        const auto* device = w().resource<render::RenderDevice>();
        if (!device || !device->renderer) GTEST_SKIP() << "no offscreen renderer here";
        render::Camera2d camera;
        camera.clear_color = Color::linear(0, 0, 0, 1);
        render::OrthographicProjection p;
        p.width = kWidth;
        p.height = kHeight;
        w().spawn(camera, p, UiCamera{});
    }
    World& w() { return app.world(); }

    static Node box(float left, float top, float width, float height) {
        Node n;
        n.position_type = PositionType::Absolute;
        n.left = Val::px(left);
        n.top = Val::px(top);
        n.width = Val::px(width);
        n.height = Val::px(height);
        return n;
    }
    // Draws two frames (layout, then drawing with every upload done) and
    // reads the window back.
    void draw() {
        app.update();
        app.update();
        auto r = render::capture(w(), render::CameraTarget::window());
        ASSERT_TRUE(r) << r.error;
        shot = r.image;
    }
    Rgba at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
        return {shot.pixels[i], shot.pixels[i + 1], shot.pixels[i + 2], shot.pixels[i + 3]};
    }

    App app;
    render::CapturedImage shot;
};

// Square nodes take the plain-rectangle path, rounded ones the shape
// material; both give each side its own colour around the background.
TEST_F(UiDrawTest, EachBorderSideHasItsOwnColourAroundTheBackground) {
    for (float radius : {0.0f, 3.0f}) {
        SCOPED_TRACE(radius);
        Node n = box(10, 10, 60, 40);
        n.border = Sides::all(Val::px(6));
        Entity e = w().spawn(n, BackgroundColor{Color::white()},
                             BorderColor{Color::linear(1, 0, 0), Color::linear(0, 1, 0), Color::linear(0, 0, 1),
                                         Color::linear(1, 1, 0)},
                             BorderRadius::all(radius));
        draw();
        EXPECT_EQ(at(12, 30), kRed);              // left
        EXPECT_EQ(at(67, 30), kGreen);            // right
        EXPECT_EQ(at(40, 12), kBlue);             // top
        EXPECT_EQ(at(40, 47), (Rgba{255, 255, 0, 255}));  // bottom
        EXPECT_EQ(at(40, 30), kWhite);            // background inside
        EXPECT_EQ(at(5, 5), kBlack);              // outside the node
        w().despawn(e);
    }
}

TEST_F(UiDrawTest, RoundedCornerLeavesTheOutsideOfItsArcUntouched) {
    Node n = box(20, 10, 40, 40);
    w().spawn(n, BackgroundColor{Color::linear(0, 1, 0)}, BorderRadius{16, 0, 0, 0});
    draw();
    // Top-left arc: centre (36, 26), radius 16.
    EXPECT_EQ(at(21, 11), kBlack);   // corner pixel, 20.5 from the centre
    EXPECT_EQ(at(23, 13), kBlack);   // 17.7 from the centre
    EXPECT_EQ(at(28, 18), kGreen);   // 10.6 from the centre
    EXPECT_EQ(at(20, 30), kGreen);   // the straight left edge below the arc
    EXPECT_EQ(at(59, 10), kGreen);   // square top-right corner
    EXPECT_EQ(at(59, 49), kGreen);   // square bottom-right corner
}

TEST_F(UiDrawTest, RoundedBorderFollowsTheArcWithTheFillInside) {
    Node n = box(20, 10, 40, 40);
    n.border = Sides::all(Val::px(4));
    w().spawn(n, BackgroundColor{Color::linear(0, 1, 0)},
              BorderColor{Color::linear(1, 0, 0), Color::linear(1, 0, 0), Color::linear(1, 0, 0), Color::linear(1, 0, 0)},
              BorderRadius::all(16));
    draw();
    // Top-left arc around (36, 26): outer radius 16, inner 12.
    EXPECT_EQ(at(22, 12), kBlack);   // outside the outer arc
    EXPECT_EQ(at(25, 15), kRed);     // 14.8 from the centre: in the border band
    EXPECT_EQ(at(29, 19), kGreen);   // 9.2 from the centre: inside
}

// A cooldown overlay: a hard-edged sweep from straight up, clockwise,
// covering `fraction` of the turn over a blue background.
struct Sweep {
    float fraction;
    bool up_right, right, down, left, up_left;
};
std::ostream& operator<<(std::ostream& os, const Sweep& s) { return os << s.fraction; }

class CooldownSweep : public UiDrawTest, public testing::WithParamInterface<Sweep> {};

TEST_P(CooldownSweep, CoversItsFractionOfTheTurn) {
    const Sweep s = GetParam();
    const Color shade = Color::linear(1, 1, 1, 1);
    ConicGradient g;
    g.stops = {{shade, 0}, {shade, s.fraction * kTau}, {Color::transparent(), s.fraction * kTau},
               {Color::transparent(), kTau}};
    w().spawn(box(20, 10, 40, 40), BackgroundColor{Color::linear(0, 0, 1)}, BackgroundGradients{{g}});
    draw();
    // Centre (40, 30); samples 12 pixels out.
    auto expect = [&](int x, int y, bool covered) {
        EXPECT_EQ(at(x, y), covered ? kWhite : kBlue) << "at " << x << "," << y;
    };
    expect(48, 21, s.up_right);  // 1/8 turn
    expect(52, 30, s.right);     // 1/4
    expect(40, 42, s.down);      // just short of 1/2: the pixel centre is right of the axis
    expect(28, 30, s.left);      // 3/4
    expect(31, 21, s.up_left);   // 7/8
}

INSTANTIATE_TEST_SUITE_P(Fractions, CooldownSweep,
                         testing::Values(Sweep{0, false, false, false, false, false},
                                         Sweep{0.5f, true, true, true, false, false},
                                         Sweep{1, true, true, true, true, true}));

TEST_F(UiDrawTest, GradientBlendMatchesTheComponentsColourAtItsAngle) {
    ConicGradient g;
    g.start = 0.3f;
    g.stops = {{Color::linear(1, 0, 0), 0, 0.25f}, {Color::linear(0, 0, 1, 0.5f), kTau}};
    w().spawn(box(20, 10, 40, 40), BackgroundColor{Color::linear(0, 0, 0)}, BackgroundGradients{{g}});
    draw();
    for (auto [x, y] : {std::pair{50, 20}, std::pair{50, 40}, std::pair{30, 40}, std::pair{30, 22}}) {
        // Pixel centre relative to the node centre (40, 30), y down.
        const float dx = x + 0.5f - 40, dy = y + 0.5f - 30;
        const Color c = g.color_at(std::atan2(dx, -dy));
        // Over the opaque black background.
        const Rgba want{to_srgb_byte(c.r * c.a), to_srgb_byte(c.g * c.a), to_srgb_byte(c.b * c.a), 255};
        EXPECT_TRUE(near(at(x, y), want, 3)) << "at " << x << "," << y;
    }
}

TEST_F(UiDrawTest, TiledImageRepeatsAcrossTheNode) {
    // 4 × 4: left half red, right half blue; drawn 8 × 8 per tile.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool left = x < 2;
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(left ? 255 : 0), 0,
                                         static_cast<std::uint8_t>(left ? 0 : 255), 255});
        }
    ImageNode image;
    image.image = w().resource<asset::Assets<render::Image>>()->add(render::Image(4, 4, std::move(pixels)));
    image.mode = ImageScaleMode::Tiled;
    image.tile_scale = 2;
    w().spawn(box(10, 10, 28, 8), image);
    draw();
    EXPECT_EQ(at(11, 13), kRed);
    EXPECT_EQ(at(15, 13), kBlue);
    EXPECT_EQ(at(19, 13), kRed);
    EXPECT_EQ(at(23, 13), kBlue);
    EXPECT_EQ(at(35, 13), kRed);   // the last tile, cut at 4 of its 8 pixels
    EXPECT_EQ(at(39, 13), kBlack);  // past the node
}

TEST_F(UiDrawTest, OverflowClipParentCutsPlainAndRoundedChildren) {
    for (float radius : {0.0f, 4.0f}) {
        SCOPED_TRACE(radius);
        Node clip = box(10, 10, 30, 30);
        clip.overflow = Overflow::both(OverflowAxis::Clip);
        Entity parent = w().spawn(clip);
        Entity child = w().spawn(box(10, 10, 50, 40), BackgroundColor{Color::linear(0, 1, 0)}, BorderRadius::all(radius));
        add_child(w(), parent, child);
        draw();
        EXPECT_EQ(at(25, 25), kGreen);   // inside both
        EXPECT_EQ(at(39, 39), kGreen);   // the parent's last pixel
        EXPECT_EQ(at(41, 30), kBlack);   // inside the child, right of the parent
        EXPECT_EQ(at(30, 41), kBlack);   // inside the child, below the parent
        w().despawn(parent);
        w().despawn(child);
    }
}

}  // namespace
}  // namespace engine::ui
