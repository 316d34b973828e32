// Interface drawing offscreen: node pixels read back from the window.
#include "engine/asset/plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/ui_layout.hpp"

#include "tests/engine/support/offscreen.hpp"
#include "tests/engine/ui/absolute_box.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <ostream>
#include <vector>

namespace engine::ui {
namespace {

using render::Color;
using test::absolute_box;
using test::Rgba;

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
        test::add_offscreen_window(app, kWidth, kHeight);
        app.add_plugin(asset::AssetPlugin{VELMORAN_SOURCE_DIR});
        app.add_plugin(TransformPlugin{});
        app.add_plugin(render::RenderPlugin{});
        app.add_plugin(UiPlugin{});
        app.add_plugin(UiRenderPlugin{});
        app.update();
        if (!test::has_renderer(app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
        render::Camera2d camera;
        camera.clear_color = Color::linear(0, 0, 0, 1);
        render::OrthographicProjection p;
        p.width = kWidth;
        p.height = kHeight;
        w().spawn(camera, p, UiCamera{});
    }
    World& w() { return app.world(); }

    // Draws two frames (layout, then drawing with every upload done) and
    // reads the window back.
    void draw() {
        app.update();
        app.update();
        auto r = render::capture(w(), render::CameraTarget::window());
        ASSERT_TRUE(r) << r.error;
        shot = r.image;
    }
    Rgba at(int x, int y) const { return test::pixel_at(shot, x, y); }

    // 4 × 4: left half red, right half blue.
    asset::Handle<render::Image> red_blue_picture() {
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool left = x < 2;
                pixels.insert(pixels.end(), {static_cast<std::uint8_t>(left ? 255 : 0), 0,
                                             static_cast<std::uint8_t>(left ? 0 : 255), 255});
            }
        return w().resource_mut<asset::Assets<render::Image>>()->edit().add(render::Image(4, 4, std::move(pixels)));
    }

    // A camera drawing layer 1 around world (-100, 0), 16 × 16, into
    // `target` over a transparent clear, before the window's cameras.
    Entity image_camera(const asset::Handle<render::Image>& target) {
        render::Camera2d offscreen;
        offscreen.order = -1;
        offscreen.target = render::CameraTarget::to_image(target);
        offscreen.clear = render::ClearMode::Transparent;
        render::OrthographicProjection p;
        p.width = 16;
        p.height = 16;
        return w().spawn(offscreen, p, render::RenderLayers::layer(1), Transform::from_xyz(-100, 0, 0));
    }

    App app;
    render::CapturedImage shot;
};

// Square nodes take the plain-rectangle path, rounded ones the shape
// material; both give each side its own colour around the background.
TEST_F(UiDrawTest, EachBorderSideHasItsOwnColourAroundTheBackground) {
    for (float radius : {0.0f, 3.0f}) {
        SCOPED_TRACE(radius);
        Node n = absolute_box(10, 10, 60, 40);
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
    Node n = absolute_box(20, 10, 40, 40);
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
    Node n = absolute_box(20, 10, 40, 40);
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
    w().spawn(absolute_box(20, 10, 40, 40), BackgroundColor{Color::linear(0, 0, 1)}, BackgroundGradients{{g}});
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
    w().spawn(absolute_box(20, 10, 40, 40), BackgroundColor{Color::linear(0, 0, 0)}, BackgroundGradients{{g}});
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
    // Drawn 8 × 8 per tile.
    ImageNode image;
    image.image = red_blue_picture();
    image.mode = ImageScaleMode::Tiled;
    image.tile_scale = 2;
    w().spawn(absolute_box(10, 10, 28, 8), image);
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
        Node clip = absolute_box(10, 10, 30, 30);
        clip.overflow = Overflow::both(OverflowAxis::Clip);
        Entity parent = w().spawn(clip);
        Entity child =
            w().spawn(absolute_box(10, 10, 50, 40), BackgroundColor{Color::linear(0, 1, 0)}, BorderRadius::all(radius));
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

// A second camera draws into an image what only it sees (layer 1): left
// half opaque green, right half half-transparent red over a transparent
// clear. An image node under a parent that clips at x = 44 shows it.
// Square, the picture takes the plain sprite path; rounded, the shape
// material's, which must divide the premultiplied colour out too.
TEST_F(UiDrawTest, RenderTargetImageShowsTheOtherCamerasPicture) {
  for (float radius : {0.0f, 6.0f}) {
    SCOPED_TRACE(radius);
    auto target = w().resource_mut<asset::Assets<render::Image>>()->edit().add(render::Image(16, 16));
    std::vector<Entity> spawned{image_camera(target)};
    render::Sprite half;
    half.custom_size = Vec2{8, 16};
    half.color = Color::linear(0, 1, 0);
    spawned.push_back(w().spawn(half, Transform::from_xyz(-104, 0, 0), render::RenderLayers::layer(1)));
    half.color = Color::srgb(1, 0, 0, 0.5f);
    spawned.push_back(w().spawn(half, Transform::from_xyz(-96, 0, 0), render::RenderLayers::layer(1)));

    Node clip = absolute_box(0, 0, 44, 64);
    clip.overflow = Overflow::both(OverflowAxis::Clip);
    Entity parent = w().spawn(clip);
    ImageNode image;
    image.image = target;
    Entity node = w().spawn(absolute_box(20, 10, 32, 32), image, BorderRadius::all(radius));
    add_child(w(), parent, node);
    spawned.insert(spawned.end(), {parent, node});
    draw();

    EXPECT_EQ(at(21, 20), kGreen);
    EXPECT_EQ(at(35, 41), kGreen);
    EXPECT_EQ(at(20, 10), radius > 0 ? kBlack : kGreen);  // the top-left corner
    // Half red over the black window, as bright as half red drawn straight
    // onto it: the image's premultiplied colour is divided out again.
    EXPECT_TRUE(near(at(36, 11), (Rgba{188, 0, 0, 255}))) << at(36, 11)[0];
    EXPECT_TRUE(near(at(43, 30), (Rgba{188, 0, 0, 255}))) << at(43, 30)[0];
    EXPECT_EQ(at(45, 20), kBlack);  // inside the node, cut by the parent
    EXPECT_EQ(at(19, 20), kBlack);  // left of the node
    EXPECT_EQ(at(30, 42), kBlack);  // below it
    EXPECT_EQ(at(30, 9), kBlack);   // above it
    for (Entity e : spawned) w().despawn(e);
  }
}

// A camera draws half-transparent red into an image once and is then
// turned off: the image keeps its premultiplied colours, and a rounded node
// (the shape material) must still divide them out, as a square one (the
// sprite path) does, though no camera draws into the image in that frame.
TEST_F(UiDrawTest, RenderTargetImageKeepsItsTrueColoursAfterItsCameraStops) {
    auto target = w().resource_mut<asset::Assets<render::Image>>()->edit().add(render::Image(16, 16));
    const Entity cam = image_camera(target);
    render::Sprite red;
    red.custom_size = Vec2{16, 16};
    red.color = Color::srgb(1, 0, 0, 0.5f);
    w().spawn(red, Transform::from_xyz(-100, 0, 0), render::RenderLayers::layer(1));
    ImageNode image;
    image.image = target;
    w().spawn(absolute_box(4, 10, 32, 32), image);                            // square
    w().spawn(absolute_box(52, 10, 32, 32), image, BorderRadius::all(6.0f));  // rounded
    draw();
    // Half red over the black window, as bright as half red drawn straight onto it.
    const Rgba half_red{188, 0, 0, 255};
    EXPECT_TRUE(near(at(20, 26), half_red)) << at(20, 26)[0];
    EXPECT_TRUE(near(at(68, 26), half_red)) << at(68, 26)[0];

    w().get_mut<render::Camera2d>(cam)->edit().active = false;
    draw();
    EXPECT_TRUE(near(at(20, 26), half_red)) << at(20, 26)[0];
    EXPECT_TRUE(near(at(68, 26), at(20, 26))) << at(68, 26)[0] << " rounded, " << at(20, 26)[0] << " square";
}

// Stretched or tiled, the picture of a rounded node stays inside its arc.
TEST_F(UiDrawTest, ImageOfARoundedNodeIsCutToTheArc) {
    for (ImageScaleMode mode : {ImageScaleMode::Stretch, ImageScaleMode::Tiled}) {
        SCOPED_TRACE(static_cast<int>(mode));
        ImageNode image;
        image.image = red_blue_picture();
        image.mode = mode;
        image.tile_scale = 2;
        Entity e = w().spawn(absolute_box(20, 10, 40, 40), image, BorderRadius{16, 0, 0, 0});
        draw();
        // Top-left arc: centre (36, 26), radius 16. Stretched, the left
        // half is red; tiled, columns 28..31 start a tile's red half.
        EXPECT_EQ(at(21, 11), kBlack);
        EXPECT_EQ(at(23, 13), kBlack);
        EXPECT_EQ(at(28, 18), kRed);
        EXPECT_EQ(at(20, 30), kRed);   // the straight left edge below the arc
        EXPECT_EQ(at(59, 10), kBlue);  // square top-right corner
        EXPECT_EQ(at(44, 30), mode == ImageScaleMode::Tiled ? kRed : kBlue);  // a tile's left half
        w().despawn(e);
    }
}

// Node (30, 20)–(60, 40), corner radius 8; outline 3 wide, 2 out: the ring
// spans (25, 15)–(65, 45) with corners of radius 13 outside and 10 inside,
// both around (38, 28) at the top-left.
TEST_F(UiDrawTest, OutlineOfARoundedNodeFollowsItsCornersAtTheOffset) {
    Node n = absolute_box(30, 20, 30, 20);
    w().spawn(n, BackgroundColor{Color::linear(0, 1, 0)}, BorderRadius::all(8),
              Outline{3, 2, Color::linear(1, 0, 0)});
    draw();
    EXPECT_EQ(at(26, 30), kRed);    // the straight left band
    EXPECT_EQ(at(28, 30), kBlack);  // the gap of the offset
    EXPECT_EQ(at(31, 30), kGreen);  // the node
    EXPECT_EQ(at(40, 16), kRed);    // the straight top band
    EXPECT_EQ(at(25, 15), kBlack);  // 17.7 from the arc centre: outside the ring
    EXPECT_EQ(at(29, 19), kRed);    // 12.0: in the ring
    EXPECT_EQ(at(31, 21), kBlack);  // 9.2: inside the ring, outside the node's own arc (8)
}

// Roots alike in global z stack in the order they were spawned, whatever
// they carry: the plain image spawned last is above a white bordered root,
// which is above a rounded, outlined green one, though the image nodes'
// table was made before theirs. The picture is written to
// VELMORAN_SHOTS_DIR as root_order.png when that is set.
TEST_F(UiDrawTest, RootSpawnedLastIsDrawnOnTopWhateverItsComponents) {
    ImageNode image;
    image.image = red_blue_picture();
    w().despawn(w().spawn(absolute_box(0, 0, 4, 4), image));
    draw();
    w().spawn(absolute_box(8, 8, 48, 40), BackgroundColor{Color::linear(0, 1, 0)}, BorderRadius::all(6),
              Outline{2, 0, Color::linear(1, 1, 0)});
    Node bordered = absolute_box(24, 16, 48, 40);
    bordered.border = Sides::all(Val::px(2));
    w().spawn(bordered, BackgroundColor{Color::white()}, BorderColor::all(Color::linear(0, 0, 1)));
    w().spawn(absolute_box(40, 24, 40, 32), image);
    draw();
    if (const char* dir = std::getenv("VELMORAN_SHOTS_DIR")) {
        EXPECT_TRUE(render::write_png(std::filesystem::path(dir) / "root_order.png", shot.width, shot.height,
                                      shot.pixels)
                        .ok());
    }
    EXPECT_EQ(at(12, 12), kGreen);  // the first root alone
    EXPECT_EQ(at(30, 20), kWhite);  // the second over the first
    EXPECT_EQ(at(45, 30), kRed);    // the image over both
    EXPECT_EQ(at(70, 30), kBlue);   // the image's right half over the second
    EXPECT_EQ(at(60, 50), kBlue);   // the second's bottom border, beside the image
}

}  // namespace
}  // namespace engine::ui
