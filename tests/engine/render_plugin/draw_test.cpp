// Drawing through the plugin offscreen and reading the pixels back.
#include "support.hpp"
#include "tests/engine/support/offscreen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

namespace render_plugin_test {
namespace {

using test::pixel_at;
using test::Rgba;
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// A 64 × 48 offscreen window whose camera shows 64 × 48 world units: one
// unit is one pixel and world (0, 0) is the corner of pixel (32, 24), y up.
class DrawTest : public testing::Test {
protected:
    // The window goes in before the plugins, and one update runs before the renderer is looked
    // for.
    void SetUp() override {
        test::add_offscreen_window(app, kWidth, kHeight);
        add_plugins(app);
        app.update();
        if (!test::has_renderer(app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
        // Spawned after that first update, so a test has to update the app itself before this
        // camera's view can be read back.
        window_camera = spawn_camera(CameraTarget::window(), 0, kWidth, kHeight, Color::linear(0, 0, 0, 1));
    }
    World& world() { return app.world(); }

    // `width` and `height` are world units, not pixels. The target's own size sets the scale: 16 ×
    // 16 units on an 8 × 8 image make each pixel two units wide.
    Entity spawn_camera(CameraTarget target, int order, float width, float height, Color clear,
                        RenderLayers layers = {}, Transform at = {}) {
        Camera2d c;
        c.order = order;
        c.target = std::move(target);
        c.clear_color = clear;
        OrthographicProjection p;
        p.width = width;
        p.height = height;
        return world().spawn(c, p, layers, at);
    }
    // Does not advance the app, so changes made since the last update need an `app.update()`
    // first. A failed capture is recorded without stopping the test, and whatever image came back
    // is returned.
    CapturedImage shot(const CameraTarget& target = CameraTarget::window()) {
        auto r = capture(world(), target);
        EXPECT_TRUE(r) << r.error;
        return r.image;
    }
    // Takes a fresh capture on each call; tests that probe many pixels of one frame keep a single
    // `shot()` instead.
    Rgba window_pixel(int x, int y) { return pixel_at(shot(), x, y); }

    // `image` as an 8 × 8 sprite in the window's middle, drawn once.
    Handle<Image> show_in_middle(Image image) {
        // The spawned sprite keeps its own handle to the image, so the returned one is for editing
        // and lookup. A 2 × 2 image gets 4 × 4 pixels per texel here.
        auto handle = assets<Image>(app).add(std::move(image));
        Sprite s;
        s.image = handle;
        s.custom_size = Vec2{8, 8};
        world().spawn(s, Transform{});
        app.update();
        return handle;
    }

    // The shader is requested by path and may still be loading on return, so callers run
    // `finish_loads` before reading pixels. The uniform holds the colour's four channels as plain
    // floats.
    Handle<Material2d> flat_material(Color c) {
        Material2d m;
        m.shader = world().resource_mut<asset::AssetServer>()->edit().load<asset::Shader>("render/data/flat.glsl");
        m.uniforms.push_back(UniformBinding::of(1, std::array<float, 4>{c.r, c.g, c.b, c.a}));
        return assets<Material2d>(app).add(std::move(m));
    }

    App app;
    // Set by SetUp only when a renderer was found; kept so that a test can move the camera.
    Entity window_camera;
};

TEST_F(DrawTest, SpriteAtAKnownPlaceAndColour) {
    world().spawn(coloured(Color::linear(1, 0, 0), 8), Transform::from_xyz(8, 4, 0));
    app.update();
    // Centre (40, 20) in pixels: columns 36..43, rows 16..23.
    const CapturedImage image = shot();
    // Fatal, so that a capture of the wrong width stops the test before pixels are looked up in
    // it.
    ASSERT_EQ(image.width, kWidth);
    // Two opposite corners just inside the square, then one pixel just outside each of its four
    // sides: a shift or growth by a single pixel in any direction fails.
    for (auto [x, y] : {std::pair{36, 16}, std::pair{43, 23}}) EXPECT_EQ(pixel_at(image, x, y), kRed) << x << "," << y;
    for (auto [x, y] : {std::pair{35, 20}, std::pair{44, 20}, std::pair{40, 15}, std::pair{40, 24}})
        EXPECT_EQ(pixel_at(image, x, y), kBlack) << x << "," << y;

    const auto file = std::filesystem::path(testing::TempDir()) / "render_plugin_shot.png";
    EXPECT_EQ(save_screenshot(world(), CameraTarget::window(), file), "");
    // Checks that something was written, not what the picture holds. Removing the file afterwards
    // keeps a leftover from satisfying a later run.
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    std::filesystem::remove(file);
}

// A camera on layer 1 at x = −20 draws into a 16 × 16 image; the window
// camera (layer 0) shows that image at the centre. The layer-1 square must
// not appear in the window itself.
TEST_F(DrawTest, CameraIntoAnImageShownByAnotherWithLayerFiltering) {
    auto target = assets<Image>(app).add(Image(16, 16));
    // Order -1 puts this camera ahead of the window camera's 0, so the image is already painted
    // when the window draws it, and one update is enough.
    spawn_camera(CameraTarget::to_image(target), -1, 16, 16, Color::linear(0, 1, 0), RenderLayers::layer(1),
                 Transform::from_xyz(-20, 0, 0));
    world().spawn(coloured(Color::linear(0, 0, 1), 8), Transform::from_xyz(-20, 0, 0), RenderLayers::layer(1));
    // Without a custom size the sprite takes the image's own 16 × 16, covering columns 24..39 and
    // rows 16..31 of the window.
    Sprite shown;
    shown.image = target;
    world().spawn(shown, Transform{});
    app.update();

    const CapturedImage image = shot();
    // The blue square fills columns 4..11 of the image, so window column 32 (image column 8) is
    // blue and column 25 (image column 1) shows the green clear. Column 12 is where world x = -20
    // falls in the window.
    EXPECT_EQ(pixel_at(image, 32, 24), kBlue) << "the image's centre";
    EXPECT_EQ(pixel_at(image, 25, 24), kGreen) << "the image's clear colour";
    EXPECT_EQ(pixel_at(image, 12, 24), kBlack) << "the layer-1 square is not drawn by the window camera";
    EXPECT_EQ(pixel_at(shot(CameraTarget::to_image(target)), 8, 8), kBlue);
}

TEST_F(DrawTest, BackToFrontAcrossSpriteAndMaterialMesh) {
    // Sprite and mesh cover the same pixels and differ in z alone, so the colour at the centre
    // tells which was drawn last.
    Entity sprite = world().spawn(coloured(Color::linear(1, 0, 0), 8), Transform::from_xyz(0, 0, 1));
    auto mesh = assets<Mesh>(app).add(Mesh::rectangle(8, 8));
    Entity quad = world().spawn(Mesh2d{mesh}, MeshMaterial2d{flat_material(Color::linear(0, 1, 0))},
                                Transform::from_xyz(0, 0, 2));
    finish_loads(app);
    EXPECT_EQ(window_pixel(32, 24), kGreen) << "the mesh is in front";

    // Game depths reach millions of units; the camera follows them there.
    for (auto [e, z] : {std::pair{sprite, 2000000.0f}, std::pair{quad, 1999999.0f}, std::pair{window_camera, 2000500.0f}}) {
        world().get_mut<Transform>(e)->edit().translation.z = z;
        world().mark_changed<Transform>(e);
    }
    app.update();
    EXPECT_EQ(window_pixel(32, 24), kRed) << "the sprite is in front, far from the origin";
}

// Each instance's mesh tag picks its 32-byte record (colour, offset) from
// the material's storage buffer.
TEST_F(DrawTest, MaterialReadsItsRecordByMeshTag) {
    // Four, two and two floats make 16 + 8 + 8 = 32 bytes. The unused pair keeps the size a
    // multiple of 16, the alignment of a four-float vector in a shader's storage buffer.
    struct Record {
        float color[4];
        float offset[2];
        float unused[2];
    };
    const Record records[2] = {{{1, 0, 0, 1}, {-10, 0}, {}}, {{0, 0, 1, 1}, {10, 0}, {}}};
    asset::StorageBuffer buffer;
    buffer.bytes.resize(sizeof records);
    std::memcpy(buffer.bytes.data(), records, sizeof records);
    Material2d m;
    m.shader = world().resource_mut<asset::AssetServer>()->edit().load<asset::Shader>("render/data/records.glsl");
    m.storage.push_back({3, assets<asset::StorageBuffer>(app).add(std::move(buffer))});
    auto material = assets<Material2d>(app).add(std::move(m));
    auto mesh = assets<Mesh>(app).add(Mesh::rectangle(4, 4));
    // Both entities share one mesh and one material, leaving the tag to tell them apart. Tag 1 is
    // spawned first, so picking records by spawn order would swap the colours.
    world().spawn(Mesh2d{mesh}, MeshMaterial2d{material}, MeshTag{1}, Transform{});
    world().spawn(Mesh2d{mesh}, MeshMaterial2d{material}, MeshTag{0}, Transform::from_xyz(0, 10, 0));
    finish_loads(app);

    const CapturedImage image = shot();
    // Tag 1 reads offset (10, 0) and moves from the origin to column 32 + 10 = 42. Tag 0 stands at
    // (0, 10) and moves by -10, to column 22 and row 24 - 10 = 14. The origin is left black
    // because the first mesh moved away from it.
    EXPECT_EQ(pixel_at(image, 42, 24), kBlue) << "tag 1: blue, 10 units right";
    EXPECT_EQ(pixel_at(image, 22, 14), kRed) << "tag 0: red, 10 units left of its place";
    EXPECT_EQ(pixel_at(image, 32, 24), kBlack);
}

TEST_F(DrawTest, TwoByTwoTextureSampledNearestWithoutBlur) {
    Sprite s;
    s.image = world().resource_mut<asset::AssetServer>()->edit().load<Image>("asset/data/checker.png");
    s.custom_size = Vec2{16, 16};
    world().spawn(s, Transform{});
    finish_loads(app);
    // Quadrants of 8 × 8 pixels; the pixels either side of the middle lines
    // keep their own texel's colour exactly.
    const CapturedImage image = shot();
    // These four pixels meet at the window's centre, one in each quadrant, where any filtering
    // between texels would show first. The last two checks are the sprite's outermost corners.
    EXPECT_EQ(pixel_at(image, 31, 23), kRed);
    EXPECT_EQ(pixel_at(image, 32, 23), kGreen);
    EXPECT_EQ(pixel_at(image, 31, 24), kBlue);
    EXPECT_EQ(pixel_at(image, 32, 24), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixel_at(image, 24, 16), kRed);
    EXPECT_EQ(pixel_at(image, 39, 31), (Rgba{255, 255, 255, 255}));
}

TEST_F(DrawTest, ImageWithItsOwnLinearSamplerBlends) {
    // One black texel and one white one. Stretched to 16 pixels their centres lie at x = 28 and x
    // = 36, so the middle of pixel 32 is about 0.56 of the way across, near 143. The wide bounds
    // leave room for differences between drivers.
    Image ramp(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
    ramp.sampler = gl::SamplerDesc::linear();
    Sprite s;
    s.image = assets<Image>(app).add(std::move(ramp));
    s.custom_size = Vec2{16, 8};
    world().spawn(s, Transform{});
    app.update();
    // Between the two texel centres the colour is a blend, not either texel.
    const Rgba middle = window_pixel(32, 24);
    EXPECT_GT(middle[0], 20);
    EXPECT_LT(middle[0], 235);
}

// Images without a sampler of their own follow the app's default sampler,
// also when it changes while running.
TEST_F(DrawTest, ImagesWithoutTheirOwnSamplerFollowTheDefaultSampler) {
    Sprite s;
    s.image = assets<Image>(app).add(Image(2, 1, {0, 0, 0, 255, 255, 255, 255, 255}));
    s.custom_size = Vec2{16, 8};
    world().spawn(s, Transform{});

    // Inserted after the app has already run a frame in SetUp, so the default is taken up while
    // running.
    app.insert_resource(DefaultImageSampler{gl::SamplerDesc::linear()});
    app.update();
    const Rgba blended = window_pixel(32, 24);
    EXPECT_GT(blended[0], 20);
    EXPECT_LT(blended[0], 235);

    // Only the resource changes. The image asset is not touched, so its existing texture has to be
    // drawn with the new sampler.
    world().resource_mut<DefaultImageSampler>()->edit().desc = gl::SamplerDesc::nearest();
    app.update();
    const Rgba nearest = window_pixel(32, 24);
    // Pixel 32 lies right beside the border between the texels, so either pure colour is accepted;
    // a blend is not.
    EXPECT_TRUE(nearest[0] == 0 || nearest[0] == 255) << nearest[0];
}

TEST_F(DrawTest, RenderTargetImageResizedWhileRunning) {
    auto target = assets<Image>(app).add(Image(8, 8));
    Entity cam = spawn_camera(CameraTarget::to_image(target), -1, 16, 16, Color::linear(0, 0, 1));
    (void)cam;
    app.update();
    CapturedImage before = shot(CameraTarget::to_image(target));
    EXPECT_EQ(before.width, 8);

    // The handle stays the same through the resize, so the camera's target needs no update.
    assets<Image>(app).get_mut(target)->resize(20, 12);
    app.update();
    CapturedImage after = shot(CameraTarget::to_image(target));
    // Both sizes are fatal checks because the next line reads the last pixel, (19, 11), which a
    // smaller capture would not have.
    ASSERT_EQ(after.width, 20);
    ASSERT_EQ(after.height, 12);
    EXPECT_EQ(pixel_at(after, 19, 11), kBlue) << "the camera clears the whole new size";
}

TEST_F(DrawTest, LastHandleDroppedFreesTheGpuTexture) {
    auto image = assets<Image>(app).add(Image::filled(2, 2, {255, 0, 0, 255}));
    Sprite s;
    s.image = image;
    s.custom_size = Vec2{8, 8};
    Entity e = world().spawn(s, Transform{});
    app.update();
    // Taken while the asset is alive, so the device can still be asked about this texture after
    // the image is gone.
    const ImageId gpu = world().resource<RenderAssets>()->image(image.id());
    ASSERT_TRUE(gpu);
    auto& device = world().resource_mut<RenderDevice>()->edit();
    EXPECT_TRUE(renderer_has_image(device, gpu));
    EXPECT_EQ(window_pixel(32, 24), kRed);

    // Three handles keep the image alive: `image`, the local sprite's and the spawned entity's.
    // All three have to go before the update can free the texture.
    image = {};
    s = {};
    world().despawn(e);
    app.update();
    EXPECT_FALSE(renderer_has_image(device, gpu));
    EXPECT_EQ(window_pixel(32, 24), kBlack);
}

TEST_F(DrawTest, GpuOnlyImageDropsItsCpuPixelsAfterUpload) {
    Sprite s;
    s.image = world().resource_mut<asset::AssetServer>()->edit().load<Image>("asset/data/checker.png",
                                                                  asset::LoadSettings{.gpu_only = true});
    s.custom_size = Vec2{16, 16};
    world().spawn(s, Transform{});
    finish_loads(app);
    // The asset itself stays registered and merely loses its pixels, hence the null check before
    // looking inside. The red pixel at the end shows that drawing no longer needs them.
    const Image* cpu = assets<Image>(app).get(s.image);
    ASSERT_NE(cpu, nullptr);
    EXPECT_TRUE(cpu->pixels().empty());
    EXPECT_EQ(cpu->width(), 2) << "the size stays known";
    EXPECT_EQ(window_pixel(31, 23), kRed);
}

// An image painted into keeps its pixels in its asset only: the renderer
// drops its copy once uploaded, and the next edit is still drawn.
TEST_F(DrawTest, PixelsKeptForEditingAreHeldOnceInMainMemory) {
    const auto image = show_in_middle(Image::filled(2, 2, {255, 0, 0, 255}));
    const ImageId gpu = world().resource<RenderAssets>()->image(image.id());
    auto& device = world().resource_mut<RenderDevice>()->edit();
    EXPECT_EQ(window_pixel(32, 24), kRed);
    EXPECT_FALSE(renderer_holds_pixels(device, gpu));
    ASSERT_TRUE(assets<Image>(app).get(image)->has_pixels());

    // Writing red and green is enough: blue is already 0 and alpha 255, so the texel becomes pure
    // green.
    auto p = assets<Image>(app).get_mut(image)->pixel_mut(0, 0);
    p[0] = 0;
    p[1] = 255;
    app.update();
    // Texel (0, 0) covers columns 28..31 and rows 20..23, so (29, 21) turns green. (35, 27)
    // belongs to the opposite texel and has to stay red, showing that the second upload still
    // carried the unedited pixels.
    EXPECT_EQ(window_pixel(29, 21), kGreen);
    EXPECT_EQ(window_pixel(35, 27), kRed);
    EXPECT_FALSE(renderer_holds_pixels(device, gpu));
    EXPECT_TRUE(assets<Image>(app).get(image)->has_pixels());
}

TEST_F(DrawTest, EditedImagePixelsAreUploadedAgain) {
    const auto image = show_in_middle(Image::filled(2, 2, {255, 0, 0, 255}));
    EXPECT_EQ(window_pixel(32, 24), kRed);

    // Editing through `get_mut` is all the test does to announce the change; the next update has
    // to notice it and upload again.
    Image* edit = assets<Image>(app).get_mut(image);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            auto p = edit->pixel_mut(x, y);
            p[0] = 0;
            p[2] = 255;
        }
    app.update();
    EXPECT_EQ(window_pixel(32, 24), kBlue);
}

TEST_F(DrawTest, ModifiedMaterialIsRebound) {
    // Two materials side by side, at columns 22 and 42, so that a uniform change and a texture
    // change are each seen in one frame.
    auto flat = flat_material(Color::linear(1, 0, 0));
    Material2d m;
    m.shader = world().resource_mut<asset::AssetServer>()->edit().load<asset::Shader>("render/data/textured.glsl");
    m.textures.push_back({0, assets<Image>(app).add(Image::filled(1, 1, {255, 0, 0, 255})), std::nullopt});
    auto textured = assets<Material2d>(app).add(std::move(m));
    auto mesh = assets<Mesh>(app).add(Mesh::rectangle(8, 8));
    world().spawn(Mesh2d{mesh}, MeshMaterial2d{flat}, Transform::from_xyz(-10, 0, 0));
    world().spawn(Mesh2d{mesh}, MeshMaterial2d{textured}, Transform::from_xyz(10, 0, 0));
    finish_loads(app);
    EXPECT_EQ(window_pixel(22, 24), kRed);
    EXPECT_EQ(window_pixel(42, 24), kRed);

    // New uniform data, and a texture binding pointing at another image.
    assets<Material2d>(app).get_mut(flat)->uniforms[0] = UniformBinding::of(1, std::array<float, 4>{0, 0, 1, 1});
    // The new image is added in the same step, so a single update has to upload it and point the
    // material at it. The assignment also drops the last handle to the old image.
    assets<Material2d>(app).get_mut(textured)->textures[0].image =
        assets<Image>(app).add(Image::filled(1, 1, {0, 255, 0, 255}));
    app.update();
    EXPECT_EQ(window_pixel(22, 24), kBlue);
    EXPECT_EQ(window_pixel(42, 24), kGreen);
}

}  // namespace
}  // namespace render_plugin_test
