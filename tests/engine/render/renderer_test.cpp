/*
 * Draws small scenes with a real OpenGL renderer in an offscreen window and checks the pixels read
 * back. The fixture builds the platform and then the renderer for each test, and its helpers make
 * cameras, sprites and materials whose edges fall on whole pixels, so that most colours can be
 * compared exactly. A typical test registers images, meshes or materials, fills a CameraDraw,
 * renders, and reads the window or an image target. Where batching or skipping matters, the draw
 * call count of the last render is checked too.
 */
#include "engine/platform/platform.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screenshot.hpp"
#include "tests/engine/support/drawing.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace engine::render;
using engine::platform::Platform;
using engine::platform::PlatformMode;
using engine::platform::Size;
using engine::platform::WindowSettings;
using Rgba = std::array<int, 4>;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

const std::filesystem::path kData = VELMORAN_TEST_DATA_DIR;

// A 64 × 48 offscreen window whose camera shows 64 × 48 world units, so one
// unit is one pixel and the world origin is the centre pixel corner (32, 24).
class RendererTest : public testing::Test {
protected:
    // The platform comes first because the renderer is created from its window. Both results are
    // tested, and their error text reported, before value() is taken.
    void SetUp() override {
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        auto platform = Platform::create(PlatformMode::Offscreen, settings);
        if (!platform) SKIP_UNLESS_DRAWING_REQUIRED("no GL context can be created here: " + platform.error());
        platform_ = std::move(platform.value());
        auto renderer = Renderer::create(*platform_->window());
        if (!renderer) SKIP_UNLESS_DRAWING_REQUIRED("no OpenGL 4.3 renderer here: " + renderer.error());
        renderer_ = std::move(renderer.value());
    }
    // Goes in the reverse order of SetUp(), so the renderer is gone before the window it was
    // created from.
    void TearDown() override {
        renderer_.reset();
        platform_.reset();
    }

    // Clears to opaque black and has a projection as large as the window. Tests that also draw
    // into an image pass order 1 for the camera that shows it.
    static CameraDraw window_camera(int order = 0) {
        CameraDraw camera;
        camera.view.order = order;
        camera.view.clear = ClearMode::Color;
        camera.view.clear_color = Color::linear(0, 0, 0, 1);
        camera.view.projection.width = kWidth;
        camera.view.projection.height = kHeight;
        return camera;
    }

    // A camera with order -1 that clears `image` to `clear` and shows a
    // `width` × `height` world area.
    static CameraDraw image_camera(ImageId image, Color clear, float width, float height) {
        CameraDraw camera;
        // Lower orders render first, so the image is filled before a window camera of order 0 or 1
        // shows it.
        camera.view.order = -1;
        camera.view.target = RenderTarget::to_image(image);
        camera.view.clear = ClearMode::Color;
        camera.view.clear_color = clear;
        camera.view.projection.width = width;
        camera.view.projection.height = height;
        return camera;
    }

    // Sets no image, so the square comes out in the plain colour. The x and y are its centre in
    // world units, with y pointing up.
    static SpriteItem coloured(Color color, float x, float y, float size, float z = 0) {
        SpriteItem s;
        s.color = color;
        s.custom_size = Vec2{size, size};
        s.transform = Affine2::translation(x, y);
        s.z = z;
        return s;
    }

    // With no size given, the sprite takes the pixel size of its image, or of its rect if one is
    // set.
    static SpriteItem image_sprite(ImageId image, std::optional<Vec2> size) {
        SpriteItem s;
        s.image = image;
        s.custom_size = size;
        return s;
    }

    // The window camera with one 8 × 8 square of `material` at the centre.
    CameraDraw camera_with_square(MaterialId material) {
        MeshItem m;
        m.material = material;
        m.mesh = renderer_->add_mesh(Mesh::rectangle(8, 8));
        CameraDraw camera = window_camera();
        camera.meshes.push_back(m);
        return camera;
    }

    // Rows are stored from the top, four bytes a pixel: at width 64, pixel (2, 1) starts at byte
    // (64 + 2) × 4 = 264. Nothing checks the range, so the caller must keep x and y inside the
    // picture. Channels become int so that a failed comparison prints numbers and not characters.
    Rgba pixel(const std::vector<std::uint8_t>& pixels, int width, int x, int y) {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // Each call reads the whole window back and assumes it is still kWidth wide. Tests that look
    // at many pixels read once and use pixel(), as does the one that resizes the window.
    Rgba window_pixel(int x, int y) { return pixel(renderer_->read_pixels(RenderTarget::window()), kWidth, x, y); }

    // The window shows `inside` on the pixel rectangle from (left, top) to
    // (right, bottom), inclusive, and `outside` just beyond each edge.
    void expect_rectangle(int left, int top, int right, int bottom, Rgba inside, Rgba outside) {
        auto pixels = renderer_->read_pixels(RenderTarget::window());
        // The outside probes sit one pixel past the middle of each edge, so the rectangle must
        // stay at least one pixel away from the window's border. Together with the four inner
        // corners they catch an edge that is off by a single pixel.
        int mx = (left + right) / 2, my = (top + bottom) / 2;
        for (auto [x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom}, std::pair{right, bottom}}) {
            EXPECT_EQ(pixel(pixels, kWidth, x, y), inside) << "inside at " << x << "," << y;
        }
        for (auto [x, y] : {std::pair{left - 1, my}, std::pair{right + 1, my}, std::pair{mx, top - 1}, std::pair{mx, bottom + 1}}) {
            EXPECT_EQ(pixel(pixels, kWidth, x, y), outside) << "outside at " << x << "," << y;
        }
    }

    MaterialId flat_material(Color c) {
        ShaderId shader = renderer_->load_shader(kData / "flat.glsl");
        // A fatal ASSERT can only be used in a function returning void, so a compile error is
        // recorded here and the test goes on.
        EXPECT_EQ(renderer_->shader_error(shader), "");
        MaterialDesc desc;
        desc.shader = shader;
        // The colour goes in as four floats at uniform binding 1. Tests that change the material
        // later reach it as uniforms[0], since it is the only entry.
        desc.uniforms.push_back(UniformBinding::of(1, std::array<float, 4>{c.r, c.g, c.b, c.a}));
        return renderer_->add_material(desc);
    }

    // Declared before renderer_, so that plain member destruction also takes the renderer down
    // first.
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Renderer> renderer_;
};

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

TEST_F(RendererTest, PlainSpriteCoversExactlyItsRectangle) {
    CameraDraw camera = window_camera();
    camera.sprites.push_back(coloured(Color::srgb(1, 0, 0), 10, 5, 10));
    renderer_->render({&camera, 1});
    // Centre (10, 5) is pixel corner (42, 19); the 10 × 10 square covers
    // columns 37..46 and rows 14..23 (rows counted from the top).
    expect_rectangle(37, 14, 46, 23, kRed, kBlack);
}

TEST_F(RendererTest, AnchorAndScalePlaceTheSprite) {
    CameraDraw camera = window_camera();
    SpriteItem s = coloured(Color::srgb(0, 1, 0), 0, 0, 4);
    // The anchor is a fraction of the sprite's size measured from its centre.
    s.anchor = {-0.5f, -0.5f};  // bottom-left corner at the origin
    // The scale multiplies the custom size of 4: 4 × 2 = 8 across and 4 × 3 = 12 up.
    s.transform = Affine2::from_scale_rotation_translation({2, 3}, 0, {0, 0});
    camera.sprites.push_back(s);
    renderer_->render({&camera, 1});
    // 8 wide, 12 high, from pixel corner (32, 24) right and up.
    expect_rectangle(32, 12, 39, 23, kGreen, kBlack);
}

TEST_F(RendererTest, ClearColourAndAlphaBlendingRoundTripThroughSrgb) {
    CameraDraw camera = window_camera();
    camera.view.clear_color = Color::srgb_u8(10, 120, 200);
    SpriteItem half = coloured(Color::srgb(1, 1, 1, 0.5f), 0, 0, 4);
    camera.sprites.push_back(half);
    renderer_->render({&camera, 1});
    // The 4 × 4 sprite covers columns 30 to 33 and rows 22 to 25, so (2, 2) shows the clear colour
    // alone.
    Rgba background = window_pixel(2, 2);
    EXPECT_NEAR(background[0], 10, 1);
    EXPECT_NEAR(background[1], 120, 1);
    EXPECT_NEAR(background[2], 200, 1);
    // Half white over black blends in linear light: 0.5 linear is 188 in sRGB.
    camera.view.clear_color = Color::linear(0, 0, 0, 1);
    renderer_->render({&camera, 1});
    // Blending the encoded values instead would give about 128, far outside the tolerance.
    EXPECT_NEAR(window_pixel(32, 24)[0], 188, 1);
}

TEST_F(RendererTest, NearestSamplingOfATwoByTwoImageHasNoBlur) {
    Image image(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    ImageId id = renderer_->add_image(std::move(image));
    CameraDraw camera = window_camera();
    // At 32 × 32 each texel fills 16 × 16 pixels, from column 16 to 47 and row 8 to 39, with the
    // seams between columns 31 and 32 and between rows 23 and 24.
    camera.sprites.push_back(image_sprite(id, Vec2{32, 32}));
    renderer_->render({&camera, 1});
    // Quadrants from the top-left: red, green / blue, white, with the
    // pixels next to the seams as pure as the centres.
    const std::pair<std::array<int, 2>, Rgba> expected[] = {
        {{16, 8}, kRed},   {{31, 23}, kRed},  {{32, 8}, kGreen}, {{47, 23}, kGreen},
        {{16, 24}, kBlue}, {{31, 39}, kBlue}, {{32, 24}, kWhite}, {{47, 39}, kWhite},
    };
    for (const auto& [at, colour] : expected) EXPECT_EQ(window_pixel(at[0], at[1]), colour) << at[0] << "," << at[1];
}

TEST_F(RendererTest, SpriteShowsOneCellOfAnAtlasAtTheCellsPixelSize) {
    // Four 2 × 2 cells in a row: red, green, blue, white.
    Image atlas(8, 2);
    const Rgba cells[] = {kRed, kGreen, kBlue, kWhite};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x) {
            auto px = atlas.pixel_mut(x, y);
            // Two columns make a cell, so x 4 and 5 both give index 2, blue.
            for (int c = 0; c < 4; ++c) px[c] = static_cast<std::uint8_t>(cells[x / 2][c]);
        }
    }
    CameraDraw camera = window_camera();
    SpriteItem s = image_sprite(renderer_->add_image(std::move(atlas)), std::nullopt);
    // Starts at x 4, the blue cell. Without a custom size it is drawn 2 × 2, the size of the cell
    // and not of the 8 × 2 atlas.
    s.rect = Rect{4, 0, 2, 2};
    camera.sprites.push_back(s);
    // The first sprite was stored as a copy, so s can be reused. This one is the green cell
    // stretched to 8 × 8 around pixel column 32 − 12 = 20.
    s.custom_size = Vec2{8, 8};
    s.rect = Rect{2, 0, 2, 2};
    s.transform = Affine2::translation(-12, 0);
    camera.sprites.push_back(s);
    renderer_->render({&camera, 1});
    expect_rectangle(31, 23, 32, 24, kBlue, kBlack);
    expect_rectangle(16, 20, 23, 27, kGreen, kBlack);
}

// A glyph atlas in small: white everywhere, ink in the alpha. Cell A, the
// 3 × 3 glyph drawn below, is solid ink at texels (1..3, 1..3); one empty
// texel to its right, a neighbour's ink fills columns 5 and 6 top to bottom.
Image rim_atlas() {
    Image atlas = Image::filled(8, 6, {255, 255, 255, 0});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x >= 1 && x <= 3 && y >= 1 && y <= 3) || x == 5 || x == 6) atlas.pixel_mut(x, y)[3] = 255;
    return atlas;
}

// Cell A in `ink` (red unless told) with the rim `rim` refers to, placed so
// that its ink covers the pixels from (left, top) to (left + 2, top + 2).
SpriteItem outlined_cell(ImageId atlas, std::uint32_t rim, int left, int top, Color ink = Color::srgb(1, 0, 0)) {
    SpriteItem s;
    s.image = atlas;
    s.color = ink;
    s.rect = Rect{1, 1, 3, 3};
    // No custom size is set, so one texel covers one pixel. The 1.5 moves from the ink's corner to
    // its centre: left 20 and top 20 give x = 20 − 32 + 1.5 = -10.5 and y = 24 − 20 − 1.5 = 2.5.
    s.transform = Affine2::translation(static_cast<float>(left - 32) + 1.5f, static_cast<float>(24 - top) - 1.5f);
    s.outline = rim;
    return s;
}

// A blue rim of `width` texels.
SpriteOutline blue_rim(float width) { return {width, Color::srgb(0, 0, 1)}; }

// What the four-shifted-copies rule gives around solid 3 × 3 inks whose
// top-left pixels are `inks`: ink red, the pixels `width` right, left, below
// or above ink blue, all else the black background.
void expect_rims(const std::vector<std::uint8_t>& pixels, const std::vector<std::array<int, 2>>& inks, int width) {
    const auto ink = [&](int x, int y) {
        for (const auto& [l, t] : inks)
            if (x >= l && x <= l + 2 && y >= t && y <= t + 2) return true;
        return false;
    };
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // A pixel is rim if the ink, moved by width in one of the four directions, would land
            // on it. For ink at 20 to 22 and width 1, (19, 21) is rim, but the diagonal corner
            // (19, 19) stays black. The 3-pixel ink keeps the rim joined to it up to width 3.
            const bool rim = ink(x - width, y) || ink(x + width, y) || ink(x, y - width) || ink(x, y + width);
            const Rgba expected = ink(x, y) ? kRed : rim ? kBlue : kBlack;
            const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
            const Rgba got{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
            // The increment runs for each mismatch, so wrong counts them all while only the first
            // eight are printed.
            if (got != expected && ++wrong <= 8)
                ADD_FAILURE() << "at " << x << "," << y << ": " << got[0] << "," << got[1] << "," << got[2];
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RendererTest, RimSurroundsTheInkByItsWidthAndNothingBeyond) {
    const ImageId atlas = renderer_->add_image(rim_atlas());
    for (const int width : {1, 2, 3}) {
        SCOPED_TRACE(width);
        CameraDraw camera = window_camera();
        // Shifting the lookup by 2 or 3 from the ink's last column, texel 3, lands on columns 5
        // and 6, which hold the neighbour's ink. Widths 2 and 3 therefore fail if lookups are not
        // kept within the cell. The rim is registered with the same camera that draws the sprite.
        camera.sprites.push_back(outlined_cell(atlas, camera.add_outline(blue_rim(static_cast<float>(width))), 20, 20));
        renderer_->render({&camera, 1});
        // The neighbour's ink one texel away never shows, in the rim or as
        // ink, however far the rim reaches past that gap.
        expect_rims(renderer_->read_pixels(RenderTarget::window()), {{20, 20}}, width);
    }
}

TEST_F(RendererTest, RimsLieUnderTheInkOfEveryGlyphOfTheirPiece) {
    // Three glyphs of one piece one pixel apart: each rim of width 2 reaches
    // into its neighbours' ink, which stays on top whichever was listed first.
    const ImageId atlas = renderer_->add_image(rim_atlas());
    CameraDraw camera = window_camera();
    const std::uint32_t rim = camera.add_outline(blue_rim(2));
    // The inks cover columns 20 to 22, 24 to 26 and 28 to 30. The second glyph's rim, moved 2 to
    // the left, covers 22 to 24 and so falls on the first glyph's last column.
    for (const int left : {20, 24, 28}) camera.sprites.push_back(outlined_cell(atlas, rim, left, 20));
    camera.sprites.push_back(coloured(Color::srgb(0, 1, 0), -20, 10, 2));  // another batch, no rim
    renderer_->render({&camera, 1});
    auto pixels = renderer_->read_pixels(RenderTarget::window());
    // The square's centre is pixel corner (32 − 20, 24 − 10) = (12, 14), so it covers columns 11
    // and 12 and rows 13 and 14.
    EXPECT_EQ(pixel(pixels, kWidth, 12, 14), kGreen);
    // Zeroing the green channel of the square's four pixels turns them into background, because
    // expect_rims() wants black everywhere away from the glyphs.
    for (int y = 13; y <= 14; ++y)
        for (int x = 11; x <= 12; ++x) pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4 + 1] = 0;
    expect_rims(pixels, {{20, 20}, {24, 20}, {28, 20}}, 2);
    EXPECT_EQ(renderer_->last_draw_calls(), 2u) << "the glyphs' rims and ink in one draw, the square in another";
}

// Two pieces on one image, overlapping: A behind (red ink, green rim), B in
// front (white ink, blue rim), each rim 2 wide, B's ink 3 pixels right of
// A's. B is drawn whole over A: its rim over A's ink, its ink over A's rim.
// Listed both ways round, with B in front by depth and, at one depth, by
// being listed last; they still take one draw.
TEST_F(RendererTest, APieceInFrontIsDrawnWholeOverTheOneBehind) {
    const ImageId atlas = renderer_->add_image(rim_atlas());
    // Gives 2 on the ink, 1 on the rim and 0 elsewhere, for a 3 × 3 glyph with a rim of width 2.
    // Ink is tested first because the shifted copies overlap it.
    const auto covered = [](int x, int y, int left, int top) {
        const auto ink = [&](int px, int py) { return px >= left && px <= left + 2 && py >= top && py <= top + 2; };
        if (ink(x, y)) return 2;
        return ink(x - 2, y) || ink(x + 2, y) || ink(x, y - 2) || ink(x, y + 2) ? 1 : 0;
    };
    struct Case {
        const char* name;
        float a_z, b_z;
        bool b_first;
    };
    // The first case can only pass if depth outweighs listing order; the second has no depth
    // difference, so listing order alone decides.
    for (const Case& c : {Case{"B nearer, listed first", 0, 1, true}, Case{"one depth, B listed last", 0, 0, false}}) {
        SCOPED_TRACE(c.name);
        CameraDraw camera = window_camera();
        // Each sprite gets its own entry from add_outline(), which makes them two pieces although
        // they share an image.
        SpriteItem a = outlined_cell(atlas, camera.add_outline({2, Color::srgb(0, 1, 0)}), 20, 20);
        SpriteItem b = outlined_cell(atlas, camera.add_outline(blue_rim(2)), 23, 21, Color::srgb(1, 1, 1));
        a.z = c.a_z;
        b.z = c.b_z;
        camera.sprites = c.b_first ? std::vector{b, a} : std::vector{a, b};
        renderer_->render({&camera, 1});
        const auto pixels = renderer_->read_pixels(RenderTarget::window());
        int wrong = 0, b_rim_on_a_ink = 0, b_ink_on_a_rim = 0;
        // The range holds both glyphs with their rims, columns 18 to 27 and rows 18 to 25, and
        // some background around them.
        for (int y = 14; y < 30; ++y)
            for (int x = 14; x < 32; ++x) {
                const int in_a = covered(x, y, 20, 20), in_b = covered(x, y, 23, 21);
                b_rim_on_a_ink += in_b == 1 && in_a == 2;
                b_ink_on_a_rim += in_b == 2 && in_a == 1;
                // Tested from the front layer to the back: any part of B hides all of A, and
                // within a piece the ink hides the rim.
                const Rgba expected = in_b == 2   ? kWhite
                                      : in_b == 1 ? kBlue
                                      : in_a == 2 ? kRed
                                      : in_a == 1 ? kGreen
                                                  : kBlack;
                if (pixel(pixels, kWidth, x, y) != expected && ++wrong <= 8)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << pixel(pixels, kWidth, x, y)[0] << ","
                                  << pixel(pixels, kWidth, x, y)[1] << "," << pixel(pixels, kWidth, x, y)[2];
            }
        EXPECT_EQ(wrong, 0);
        // Without these two counts, glyphs that no longer overlapped would pass while proving
        // nothing. At the present positions each count is 4: B's rim covers A's ink at columns 21
        // and 22, and B's ink covers A's rim at 23 and 24, both on rows 21 and 22.
        EXPECT_GT(b_rim_on_a_ink, 0);
        EXPECT_GT(b_ink_on_a_rim, 0);
        EXPECT_EQ(renderer_->last_draw_calls(), 1u);
    }
}

// A rim fades with its sprite: its colour's alpha times the sprite colour's.
TEST_F(RendererTest, RimAlphaIsTheRimColoursTimesTheSprites) {
    const ImageId atlas = renderer_->add_image(rim_atlas());
    CameraDraw camera = window_camera();
    SpriteItem s = outlined_cell(atlas, camera.add_outline({1, Color::srgb(0, 0, 1, 0.8f)}), 20, 20);
    // Leaves the rim an alpha of 0.8 × 0.5 = 0.4, the same as the plain square added below.
    s.color.a = 0.5f;
    camera.sprites.push_back(s);
    camera.sprites.push_back(coloured(Color::srgb(0, 0, 1, 0.4f), -20, 10, 2));  // what alpha 0.4 gives
    renderer_->render({&camera, 1});
    const Rgba faded = window_pixel(12, 14);
    // A blue strictly between 0 and 255 shows that the reference square was blended, so the
    // equalities below compare a real mixture over black and not two empty or two solid pixels.
    EXPECT_GT(faded[2], 0);
    EXPECT_LT(faded[2], 255);
    // With width 1 and ink on columns and rows 20 to 22, (19, 21) and (21, 23) are the first
    // pixels outside it.
    EXPECT_EQ(window_pixel(19, 21), faded) << "the rim left of the ink";
    EXPECT_EQ(window_pixel(21, 23), faded) << "the rim below the ink";
}

TEST_F(RendererTest, OneCameraDrawsIntoAnImageThatAnotherShows) {
    Image target(16, 16);
    ImageId image = renderer_->add_image(std::move(target));

    CameraDraw into_image = image_camera(image, Color::srgb(0, 1, 0), 16, 16);
    SpriteItem left = coloured(Color::srgb(0, 0, 1), -4, 0, 8);
    // coloured() only makes squares. At 8 × 16 around x = -4 the sprite fills the left half of the
    // 16 × 16 view and leaves the right half in the clear colour.
    left.custom_size = Vec2{8, 16};
    into_image.sprites.push_back(left);

    CameraDraw on_screen = window_camera(1);
    on_screen.sprites.push_back(image_sprite(image, Vec2{32, 32}));

    // Listed in the wrong order on purpose: the camera order decides.
    std::vector<CameraDraw> cameras{on_screen, into_image};
    renderer_->render(cameras);
    // The image is shown at twice its size on columns 16 to 47. Column 20 falls in its blue half
    // and column 44 in its green half, while (4, 4) lies outside the sprite.
    EXPECT_EQ(window_pixel(20, 24), kBlue);
    EXPECT_EQ(window_pixel(44, 24), kGreen);
    EXPECT_EQ(window_pixel(4, 4), kBlack);

    auto pixels = renderer_->read_pixels(RenderTarget::to_image(image));
    // The indexing below is unchecked, so a wrong size has to end the test here.
    ASSERT_EQ(pixels.size(), 16u * 16 * 4);
    EXPECT_EQ(pixel(pixels, 16, 0, 0), kBlue);
    EXPECT_EQ(pixel(pixels, 16, 15, 15), kGreen);
}

TEST_F(RendererTest, HalfTransparentContentOfAnImageTargetKeepsItsBrightnessWhenShown) {
    ImageId image = renderer_->add_image(Image(4, 4));
    CameraDraw into_image = image_camera(image, Color::transparent(), 4, 4);
    // The image starts with zero alpha, so after the draw its alpha comes from the half-white
    // square alone.
    into_image.view.clear = ClearMode::Transparent;
    into_image.sprites.push_back(coloured(Color::srgb(1, 1, 1, 0.5f), 0, 0, 4));
    CameraDraw on_screen = window_camera(1);
    on_screen.sprites.push_back(image_sprite(image, Vec2{16, 16}));
    std::vector<CameraDraw> cameras{into_image, on_screen};
    renderer_->render(cameras);
    // As bright as the same half-white drawn straight onto black: 0.5 linear.
    EXPECT_NEAR(window_pixel(32, 24)[0], 188, 2);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must differ between cases.
struct OrderCase {
    const char* name;
    float sprite_z, mesh_z, top_z;
    Rgba expected;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DrawOrder : public RendererTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(DrawOrder, HigherZIsDrawnOverAcrossSpritesAndMeshes) {
    const OrderCase& c = GetParam();
    MeshId quad = renderer_->add_mesh(Mesh::rectangle(10, 10));
    MaterialId green = flat_material(Color::srgb(0, 1, 0));
    CameraDraw camera = window_camera();
    // The camera stays at z 0, so items with z up to 4866047 lie just inside these planes and are
    // not dropped.
    camera.view.projection.near = -4866048;
    camera.view.projection.far = 4866048;
    MeshItem mesh;
    mesh.material = green;
    mesh.mesh = quad;
    mesh.z = c.mesh_z;
    camera.meshes.push_back(mesh);
    camera.sprites.push_back(coloured(Color::srgb(1, 0, 0), 0, 0, 10, c.sprite_z));
    // A blue sprite listed first but drawn last when its z is highest.
    camera.sprites.insert(camera.sprites.begin(), coloured(Color::srgb(0, 0, 1), 0, 0, 10, c.top_z));
    renderer_->render({&camera, 1});
    // All three 10 × 10 squares cover the centre pixel, so its colour names the one drawn last.
    EXPECT_EQ(window_pixel(32, 24), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawOrder,
                         testing::Values(OrderCase{"mesh_over_sprite", 1, 2, -5, kGreen},
                                         OrderCase{"sprite_over_mesh", 2, 1, -5, kRed},
                                         OrderCase{"top_sprite_over_all", 1, 2, 3, kBlue},
                                         OrderCase{"one_unit_apart_near_far_plane", 4866046, 4866047, -1, kGreen},
                                         OrderCase{"one_unit_apart_sprite_wins", 4866047, 4866046, -1, kRed}),
                         [](const auto& info) { return std::string(info.param.name); });

// Laid out for a shader buffer: the first two members take 24 bytes, and the last fills the record
// up to 32. GLSL rounds the size of a buffer struct containing a vec4 up to a multiple of 16, so
// without the filler the second record onwards would be read from the wrong place.
struct Record {
    float color[4];
    float offset[2];
    float unused[2];
};
static_assert(sizeof(Record) == 32);

std::vector<std::byte> record_bytes(const std::vector<Record>& records) {
    auto bytes = std::as_bytes(std::span(records));
    // The span only views the records, which the callers pass as temporaries, so the bytes are
    // copied out before returning.
    return {bytes.begin(), bytes.end()};
}

TEST_F(RendererTest, MaterialReadsItsRecordByMeshTag) {
    StorageBufferId records = renderer_->add_storage_buffer(record_bytes({
        {{1, 0, 0, 1}, {0, 0}, {}},
        {{0, 1, 0, 1}, {0, 0}, {}},
        {{0, 0, 1, 1}, {0, 10}, {}},  // also moved 10 units up
    }));
    ShaderId shader = renderer_->load_shader(kData / "records.glsl");
    ASSERT_EQ(renderer_->shader_error(shader), "");
    MaterialDesc desc;
    desc.shader = shader;
    desc.storage.push_back({3, records});
    MaterialId material = renderer_->add_material(desc);
    MeshId quad = renderer_->add_mesh(Mesh::rectangle(6, 6));

    CameraDraw camera = window_camera();
    // The tags are deliberately not in list order, so a shader that used the position in the list
    // as its record index would show the wrong colours.
    for (auto [tag, x] : {std::pair{2u, -15.f}, std::pair{0u, 0.f}, std::pair{1u, 15.f}}) {
        MeshItem m;
        m.material = material;
        m.mesh = quad;
        m.tag = tag;
        m.transform = Affine2::translation(x, 0);
        camera.meshes.push_back(m);
    }
    renderer_->render({&camera, 1});
    // The mesh's own x gives column 32 − 15 = 17, and the record's offset lifts it from row 24 to
    // row 14.
    EXPECT_EQ(window_pixel(17, 14), kBlue);  // tag 2, x −15, 10 units up
    EXPECT_EQ(window_pixel(17, 24), kBlack);
    EXPECT_EQ(window_pixel(32, 24), kRed);    // tag 0
    EXPECT_EQ(window_pixel(47, 24), kGreen);  // tag 1
    // The three meshes share a material and a mesh and differ only in tag and transform, which do
    // not split a batch.
    EXPECT_EQ(renderer_->last_draw_calls(), 1u);  // one instanced draw

    // The buffer replaced whole, with more records, is what the next frame reads.
    renderer_->replace_storage_buffer(records, record_bytes({
                                                   {{0, 1, 0, 1}, {0, 0}, {}},
                                                   {{0, 1, 0, 1}, {0, 0}, {}},
                                                   {{0, 1, 0, 1}, {0, 0}, {}},
                                                   {{1, 0, 0, 1}, {0, 0}, {}},
                                               }));
    renderer_->mark_material_modified(material);
    // This is the mesh at x 0, which had tag 0. Record 3 exists only in the new buffer, so red
    // here shows that the longer data arrived and not just the first three records.
    camera.meshes[1].tag = 3;
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kRed);
    // Record 2 no longer has an offset, so its mesh is back on row 24, in green.
    EXPECT_EQ(window_pixel(17, 24), kGreen);
}

TEST_F(RendererTest, MaterialIsSkippedUntilItsTextureAndBufferArriveThenDrawn) {
    // Reserving gives IDs that a material can refer to before there is any data behind them.
    ImageId sheet = renderer_->reserve_image();
    StorageBufferId buffer = renderer_->reserve_storage_buffer();
    ShaderId shader = renderer_->load_shader(kData / "textured.glsl");
    ASSERT_EQ(renderer_->shader_error(shader), "");
    MaterialDesc desc;
    desc.shader = shader;
    desc.textures.push_back({0, sheet, std::nullopt});
    desc.storage.push_back({3, buffer});
    MaterialId material = renderer_->add_material(desc);
    CameraDraw camera = camera_with_square(material);

    // The camera and material stay the same through all three renders, so readiness has to be
    // looked at again in each frame. One resource of the two is not enough to draw.
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kBlack);
    renderer_->set_image(sheet, Image::filled(1, 1, {255, 0, 0, 255}));
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kBlack);  // the buffer is still missing
    renderer_->replace_storage_buffer(buffer, std::vector<std::byte>(32));
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kRed);
}

TEST_F(RendererTest, ModifiedMaterialUsesItsNewUniforms) {
    MaterialId material = flat_material(Color::srgb(1, 0, 0));
    CameraDraw camera = camera_with_square(material);
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kRed);
    // The edit goes straight into the stored material through the returned pointer. No further
    // call is made, so the next render has to notice the change by itself.
    renderer_->edit_material(material)->uniforms[0] = UniformBinding::of(1, std::array<float, 4>{0, 0, 1, 1});
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kBlue);
}

TEST_F(RendererTest, ShaderThatDoesNotCompileReportsTheStageAndLineAndDrawsNothing) {
    ShaderId shader = renderer_->load_shader(kData / "broken.glsl");
    const std::string& error = renderer_->shader_error(shader);
    EXPECT_NE(error.find("broken.glsl"), std::string::npos) << error;
    EXPECT_NE(error.find("fragment"), std::string::npos) << error;
    EXPECT_NE(error.find("7"), std::string::npos) << error;  // the file's line
    MaterialDesc desc;
    // A shader that failed to compile still has an ID, and a material may use it; the square is
    // then left out of the frame.
    desc.shader = shader;
    CameraDraw camera = camera_with_square(renderer_->add_material(desc));
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kBlack);

    // A file that cannot be found is reported in the same way as a compile error, through the ID's
    // error text.
    EXPECT_NE(renderer_->shader_error(renderer_->load_shader(kData / "missing.glsl")), "");
}

TEST_F(RendererTest, ShaderWhoseStagesDoNotMatchReportsTheLinkError) {
    // Each stage compiles by itself. The fragment stage reads an input that the vertex stage never
    // writes, which comes to light only when the two are linked.
    ShaderId shader = renderer_->add_shader("mismatch", R"(#version 430 core
#ifdef VERTEX
void main() { gl_Position = vec4(0.0); }
#endif
#ifdef FRAGMENT
in vec4 never_written;
out vec4 color;
void main() { color = never_written; }
#endif
)");
    const std::string& error = renderer_->shader_error(shader);
    EXPECT_NE(error.find("\"mismatch\" does not link"), std::string::npos) << error;
    EXPECT_NE(error.find("never_written"), std::string::npos) << error;
}

TEST_F(RendererTest, MaterialUsingTheViewBlockBindingIsRefused) {
    MaterialId material = flat_material(Color::srgb(1, 0, 0));
    // Moves the colour from binding 1 onto the binding of the view block, where it would take the
    // place of the camera's data.
    renderer_->edit_material(material)->uniforms[0].binding = kViewBinding;
    CameraDraw camera = camera_with_square(material);
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kBlack);
    // The count shows that the material was turned away before any draw, and not drawn somewhere
    // off the centre.
    EXPECT_EQ(renderer_->last_draw_calls(), 0u);
}

TEST_F(RendererTest, RenderTargetImageResizedAtRunTime) {
    ImageId image = renderer_->add_image(Image(8, 8));
    // A white square over the left half, whatever the pixel size.
    CameraDraw into_image = image_camera(image, Color::srgb(1, 0, 0), 2, 2);
    SpriteItem left = coloured(Color::white(), -0.5f, 0, 1);
    // The view is 2 × 2 units, so a 1 × 2 sprite around x = -0.5 fills the left half at any pixel
    // size.
    left.custom_size = Vec2{1, 2};
    into_image.sprites.push_back(left);
    renderer_->render({&into_image, 1});
    EXPECT_EQ(renderer_->target_size(into_image.view.target), (Size{8, 8}));

    // The same camera is rendered again unchanged. Its view is stretched to the new 20 × 10
    // target, so the colour border falls between columns 9 and 10.
    renderer_->resize_image(image, 20, 10);
    EXPECT_EQ(renderer_->image(image)->width(), 20);
    renderer_->render({&into_image, 1});
    EXPECT_EQ(renderer_->target_size(into_image.view.target), (Size{20, 10}));
    auto pixels = renderer_->read_pixels(into_image.view.target);
    ASSERT_EQ(pixels.size(), 20u * 10 * 4);
    EXPECT_EQ(pixel(pixels, 20, 0, 0), kWhite);
    EXPECT_EQ(pixel(pixels, 20, 9, 9), kWhite);
    EXPECT_EQ(pixel(pixels, 20, 10, 0), kRed);
    EXPECT_EQ(pixel(pixels, 20, 19, 9), kRed);

    // A sprite without a size shows the image at its new pixel size.
    CameraDraw on_screen = window_camera(1);
    on_screen.sprites.push_back(image_sprite(image, std::nullopt));
    std::vector<CameraDraw> cameras{into_image, on_screen};
    renderer_->render(cameras);
    // 20 × 10 pixels around the centre: white left half, red right half.
    EXPECT_EQ(window_pixel(22, 19), kWhite);
    EXPECT_EQ(window_pixel(31, 28), kWhite);
    EXPECT_EQ(window_pixel(32, 19), kRed);
    EXPECT_EQ(window_pixel(41, 28), kRed);
    EXPECT_EQ(window_pixel(21, 24), kBlack);
    EXPECT_EQ(window_pixel(42, 24), kBlack);
    EXPECT_EQ(window_pixel(32, 18), kBlack);
    EXPECT_EQ(window_pixel(32, 29), kBlack);
}

TEST_F(RendererTest, EditedPixelsAreUploadedAgain) {
    ImageId id = renderer_->add_image(Image::filled(2, 1, {255, 0, 0, 255}));
    CameraDraw camera = window_camera();
    camera.sprites.push_back(image_sprite(id, Vec2{20, 10}));
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(40, 24), kRed);
    // Turns the right texel from red to blue in the image's kept pixels. With keep_pixels false
    // there would be no pixels left to edit after the first render.
    auto px = renderer_->edit_image(id)->pixel_mut(1, 0);
    px[0] = 0;
    px[2] = 255;
    renderer_->render({&camera, 1});
    // The sprite covers columns 22 to 41 with its seam at 32, so column 24 checks that the left
    // texel was not changed.
    EXPECT_EQ(window_pixel(24, 24), kRed);
    EXPECT_EQ(window_pixel(40, 24), kBlue);
}

TEST_F(RendererTest, ClearModesNoneKeepsAndTransparentEmptiesTheTarget) {
    ImageId image = renderer_->add_image(Image(4, 4));
    CameraDraw camera = image_camera(image, Color::srgb(0, 1, 0), 4, 4);
    renderer_->render({&camera, 1});
    camera.view.clear = ClearMode::None;
    renderer_->render({&camera, 1});
    // The second render neither clears nor draws, so the green must still be there from the first.
    EXPECT_EQ(pixel(renderer_->read_pixels(camera.view.target), 4, 1, 1), kGreen);
    camera.view.clear = ClearMode::Transparent;
    renderer_->render({&camera, 1});
    // The clear colour is still set to green, so zeros in all four channels show that this mode
    // does not use it.
    EXPECT_EQ(pixel(renderer_->read_pixels(camera.view.target), 4, 1, 1), (Rgba{0, 0, 0, 0}));
}

TEST_F(RendererTest, ConsecutiveSpritesOfOneImageAreOneDrawCall) {
    ImageId a = renderer_->add_image(Image::filled(1, 1, {255, 255, 255, 255}));
    ImageId b = renderer_->add_image(Image::filled(1, 1, {255, 255, 255, 255}));
    CameraDraw camera = window_camera();
    for (int i = 0; i < 5; ++i) {
        // Rising z values fix the draw order, so sprites cannot be rearranged to make larger
        // batches.
        SpriteItem s = coloured(Color::white(), static_cast<float>(i), 0, 1, static_cast<float>(i));
        s.image = a;
        camera.sprites.push_back(s);
    }
    renderer_->render({&camera, 1});
    EXPECT_EQ(renderer_->last_draw_calls(), 1u);
    // The order becomes a, a, b, a, a: the sprite in the middle splits one run into three.
    camera.sprites[2].image = b;
    renderer_->render({&camera, 1});
    EXPECT_EQ(renderer_->last_draw_calls(), 3u);
}

TEST_F(RendererTest, ASpriteShowingItsOwnTargetIsNotDrawn) {
    ImageId image = renderer_->add_image(Image(4, 4));
    CameraDraw camera = image_camera(image, Color::srgb(0, 1, 0), 4, 4);
    // Far larger than the view, so if it were drawn it would cover each pixel. Sampling a texture
    // while rendering into it is undefined in OpenGL.
    camera.sprites.push_back(image_sprite(image, Vec2{1000, 1000}));
    renderer_->render({&camera, 1});
    EXPECT_EQ(renderer_->last_draw_calls(), 0u);
    // Leaving out the sprite does not skip the camera: its clear still takes place.
    EXPECT_EQ(pixel(renderer_->read_pixels(camera.view.target), 4, 1, 1), kGreen);
}

TEST_F(RendererTest, CameraFarFromTheOriginPlacesSpritesExactly) {
    // Tile coordinates near the map's edge put the world two million units
    // out; positions are made relative to the camera before they reach floats
    // in the shader.
    CameraDraw camera = window_camera();
    camera.view.position = {2'097'120, -1'048'576};
    // The sprite is 10 right of the camera and 5 above it, the same offset as in the plain sprite
    // test, so the same rectangle is expected. Whole numbers of this size are still exact in a
    // float.
    camera.sprites.push_back(coloured(Color::srgb(1, 0, 0), 2'097'130, -1'048'571, 10));
    renderer_->render({&camera, 1});
    expect_rectangle(37, 14, 46, 23, kRed, kBlack);
}

TEST_F(RendererTest, ViewportLimitsClearingAndDrawingToItsRectangle) {
    CameraDraw camera = window_camera();
    // Clears the whole window to black first, so any blue outside the viewport in the next frame
    // would be a clear that went too far.
    renderer_->render({&camera, 1});
    camera.view.viewport = Viewport{32, 0, 32, 24};  // the top-right quarter
    camera.view.clear_color = Color::srgb(0, 0, 1);
    camera.sprites.push_back(coloured(Color::srgb(1, 0, 0), 0, 0, 32));  // half the view's width
    // The 64 × 48 view is squeezed into 32 × 24 pixels, half a pixel per unit. The 32-unit square
    // becomes 16 pixels wide around pixel corner (48, 12) and covers columns 40 to 55.
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(10, 10), kBlack);
    EXPECT_EQ(window_pixel(40, 2), kBlue);
    EXPECT_EQ(window_pixel(47, 11), kRed);   // the quarter's centre
    EXPECT_EQ(window_pixel(40, 11), kRed);
    EXPECT_EQ(window_pixel(39, 11), kBlue);
    EXPECT_EQ(window_pixel(47, 30), kBlack);
}

struct SamplerCase {
    const char* name;
    std::optional<gl::SamplerDesc> sampler;
    bool blurred;
};

class ImageSampler : public RendererTest, public testing::WithParamInterface<SamplerCase> {};

TEST_P(ImageSampler, ImageOwnSamplerDecidesFiltering) {
    Image image(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
    image.sampler = GetParam().sampler;
    CameraDraw camera = window_camera();
    // The two texels are stretched over the whole window, 32 pixels each. The centre of column 30
    // is at texel coordinate 30.5 / 32 ≈ 0.95, which is still the black texel when sampled
    // nearest, but about 45 % of the way from the black centre at 0.5 to the white one at 1.5 when
    // linear.
    camera.sprites.push_back(image_sprite(renderer_->add_image(std::move(image)), Vec2{64, 48}));
    renderer_->render({&camera, 1});
    // Just left of the seam: black when sampled nearest, grey when linear.
    Rgba left_of_seam = window_pixel(30, 24);
    if (GetParam().blurred) {
        EXPECT_GT(left_of_seam[0], 0);
        EXPECT_LT(left_of_seam[0], 255);
    } else {
        EXPECT_EQ(left_of_seam, kBlack);
    }
}

// An image without a sampler of its own is expected to behave as nearest.
INSTANTIATE_TEST_SUITE_P(Cases, ImageSampler,
                         testing::Values(SamplerCase{"default_nearest", std::nullopt, false},
                                         SamplerCase{"linear", gl::SamplerDesc::linear(), true},
                                         SamplerCase{"nearest", gl::SamplerDesc::nearest(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, WindowTargetFollowsTheWindowSize) {
    // The window is resized behind the renderer's back, so render() has to pick up the new size by
    // itself.
    SDL_SetWindowSize(platform_->window()->sdl_window(), 40, 30);
    CameraDraw camera = window_camera();
    camera.view.clear_color = Color::srgb(0, 1, 0);
    renderer_->render({&camera, 1});
    // The real drawable size is asked for, since it can differ from the 40 × 30 requested.
    Size size = platform_->window()->drawable_size();
    EXPECT_EQ(renderer_->target_size(RenderTarget::window()), size);
    auto pixels = renderer_->read_pixels(RenderTarget::window());
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size.width) * size.height * 4);
    // The last pixel of the last row shows that the clear reached the far corner at the new size.
    EXPECT_EQ(pixel(pixels, size.width, size.width - 1, size.height - 1), kGreen);
}

TEST_F(RendererTest, ImageDrawnOnlyFromTheGpuDropsItsPixelsAndStillDraws) {
    Image image = Image::filled(1, 1, {255, 0, 0, 255});
    image.keep_pixels = false;
    ImageId id = renderer_->add_image(std::move(image));
    CameraDraw camera = window_camera();
    camera.sprites.push_back(image_sprite(id, Vec2{8, 8}));
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kRed);
    // The pointer is followed in the next checks, so a null has to stop the test here.
    ASSERT_NE(renderer_->image(id), nullptr);
    // Only the copy in main memory is given up; the size stays known, and the sprite has already
    // been drawn from the GPU's copy.
    EXPECT_TRUE(renderer_->image(id)->pixels().empty());
    EXPECT_EQ(renderer_->image(id)->width(), 1);
}

TEST_F(RendererTest, RemovedImageStopsWhatDrawsFromIt) {
    ImageId sheet = renderer_->add_image(Image::filled(1, 1, {255, 0, 0, 255}));
    MaterialDesc desc;
    desc.shader = renderer_->load_shader(kData / "textured.glsl");
    desc.textures.push_back({0, sheet, std::nullopt});
    CameraDraw camera = camera_with_square(renderer_->add_material(desc));
    // The image is now used in two ways, by a mesh through its material's texture and directly by
    // a sprite. Removing it must stop both, hence the count of zero below.
    camera.sprites.push_back(image_sprite(sheet, Vec2{20, 20}));
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kRed);
    renderer_->remove_image(sheet);
    renderer_->render({&camera, 1});
    EXPECT_EQ(window_pixel(32, 24), kBlack);
    EXPECT_EQ(renderer_->last_draw_calls(), 0u);
}

// A scene with every kind of item, written as a PNG when
// VELMORAN_SCREENSHOT_DIR names a folder (for looking at it).
TEST_F(RendererTest, SceneCanBeSavedAsAScreenshot) {
    ImageId checker = renderer_->add_image(Image(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
    MaterialId flat = flat_material(Color::srgb(1, 0.8f, 0, 0.75f));
    MeshId quad = renderer_->add_mesh(Mesh::rectangle(20, 20));
    CameraDraw camera = window_camera();
    camera.view.clear_color = Color::srgb_u8(30, 30, 40);
    SpriteItem s;
    s.image = checker;
    s.custom_size = Vec2{24, 24};
    s.transform = Affine2::translation(-12, 4);
    camera.sprites.push_back(s);
    MeshItem m;
    m.material = flat;
    m.mesh = quad;
    m.transform = Affine2::from_scale_rotation_translation({1, 1}, 0.5f, {6, -4});
    // Places the turned square between the checker sprite, left at its default depth, and the blue
    // square at z 2, so the scene mixes both kinds and blends them.
    m.z = 1;
    camera.meshes.push_back(m);
    camera.sprites.push_back(coloured(Color::srgb(0.2f, 0.6f, 1.0f, 0.6f), 18, 10, 12, 2));
    renderer_->render({&camera, 1});
    renderer_->present();
    auto pixels = renderer_->read_pixels(RenderTarget::window());
    // The byte count is all that is checked of the picture itself; its colours are left to whoever
    // opens the PNG.
    ASSERT_EQ(pixels.size(), std::size_t{kWidth} * kHeight * 4);
    if (const char* dir = std::getenv("VELMORAN_SCREENSHOT_DIR")) {
        auto path = std::filesystem::path(dir) / "render_scene.png";
        auto written = write_png(path, kWidth, kHeight, pixels);
        EXPECT_TRUE(written) << written.error();
    }
}

}  // namespace
