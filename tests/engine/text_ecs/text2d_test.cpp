// World text without a GPU: layout in post-update, change detection, the
// scale factor of the drawing camera, and the glyph quads of the frame lists.
#include "support.hpp"

#include "engine/hierarchy/hierarchy.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace text_ecs_test {
namespace {

// Runs the asset, transform, render and text plugins frame by frame and checks what each frame
// leaves behind. A test spawns its own cameras and texts, calls app.update(), then reads
// TextLayoutInfo for the layout and ExtractedFrame for the quads. The generation in TextLayoutInfo
// goes up with each layout, which tells redone work from reused work. layouts_changed speaks of
// the latest frame alone, because the system in Last resets it before counting. SetUp runs no
// frame, so the first update of a test is also the first layout of its texts.
class Text2dTest : public testing::Test {
protected:
    void SetUp() override {
        add_plugins(app);
        font = add_font(app);
        // Counts, frame by frame, the texts whose layout info changed.
        app.add_systems(Last, [this](Query<Entity, Changed<TextLayoutInfo>> q) {
            layouts_changed = 0;
            q.for_each([this](Entity) { ++layouts_changed; });
        });
    }
    World& world() { return app.world(); }
    const ExtractedFrame& frame() { return *world().resource<ExtractedFrame>(); }
    Entity spawn_text(std::string s, Color color = {}, Transform at = {}, RenderLayers layers = {}) {
        return world().spawn(Text2d{}, Text::single(std::move(s), font, 16, color), at, layers);
    }
    // Refers into the world instead of copying, so a value to be compared after the next update
    // has to be copied out before it.
    const TextLayoutInfo& info(Entity e) { return *world().get<TextLayoutInfo>(e); }
    // Marks the component changed before handing it out for writing, so that work driven by change
    // detection sees the edit in the next update. The entity must already have a T, as the result
    // of get_mut is dereferenced unchecked.
    template <class T>
    T& edit(Entity e) {
        world().mark_changed<T>(e);
        return world().get_mut<T>(e)->edit();
    }

    App app;
    FontHandle font;
    int layouts_changed = 0;
};

TEST_F(Text2dTest, LaidOutOnceAndAgainOnlyWhenTheLayoutChanges) {
    spawn_camera(world());
    Entity e = spawn_text("Hello", Color{1, 0, 0, 1});
    app.update();
    ASSERT_EQ(info(e).generation, 1u);
    EXPECT_EQ(layouts_changed, 1);
    EXPECT_EQ(info(e).layout.glyphs.size(), 5u);
    // Kept by value because it becomes the wrapping bound further down, when the layout it came
    // from is long replaced.
    const float hello_width = info(e).layout.size.x;
    EXPECT_GT(hello_width, 0.0f);

    app.update();
    EXPECT_EQ(info(e).generation, 1u) << "unchanged text is not laid out again";
    EXPECT_EQ(layouts_changed, 0);

    // A new colour is no new layout, but the quads show it at once.
    edit<Text>(e).sections[0].color = Color{0, 0, 1, 1};
    app.update();
    EXPECT_EQ(info(e).generation, 1u);
    EXPECT_EQ(layouts_changed, 0);
    // Stops the test here if there are no quads, since the next line indexes the first one.
    ASSERT_FALSE(frame().views[0].sprites.empty());
    EXPECT_EQ(frame().views[0].sprites[0].color, render::Color::linear(0, 0, 1, 1));

    edit<Text>(e).sections[0].text = "Hello world";
    app.update();
    EXPECT_EQ(info(e).generation, 2u);
    EXPECT_EQ(layouts_changed, 1);
    // Ten glyphs for eleven characters: the space takes up room in the line but yields no glyph.
    EXPECT_EQ(info(e).layout.glyphs.size(), 10u);

    // Bounds narrower than the text wrap it; NoWrap keeps one line.
    edit<TextBounds>(e).width = hello_width + 4;
    app.update();
    // The bound leaves room for "Hello" plus 4 units, which "world" cannot fit into, so it moves
    // to a second line and the text is laid out a third time.
    EXPECT_EQ(info(e).generation, 3u);
    EXPECT_EQ(info(e).layout.lines.size(), 2u);
    edit<TextLayoutSettings>(e).linebreak = LineBreak::NoWrap;
    app.update();
    EXPECT_EQ(info(e).layout.lines.size(), 1u);
}

TEST_F(Text2dTest, RasterisedAtTheTargetScaleFactorOfItsCamera) {
    auto target = world().resource_mut<asset::Assets<render::Image>>()->edit().add(render::Image(64, 64));
    Camera2d c;
    c.target = CameraTarget::to_image(target);
    c.target_scale_factor = 2;
    // Camera and text share layer 1, so this is the camera whose factor of 2 the text must be
    // rasterised for.
    Entity cam = world().spawn(c, RenderLayers::layer(1), Transform{});
    Entity e = spawn_text("Hi", {}, Transform{}, RenderLayers::layer(1));
    app.update();
    ASSERT_EQ(info(e).generation, 1u);
    const TextLayout& at_2 = info(e).layout;
    EXPECT_EQ(at_2.scale_factor, 2.0f);
    // One physical pixel of tolerance leaves room for rounding the raster to whole pixels.
    EXPECT_NEAR(at_2.physical_size.y, 2 * at_2.size.y, 1.0f);
    // Quads are sized in logical units: a texel per physical pixel.
    const auto& sprites = frame().view_of(cam)->sprites;
    ASSERT_EQ(sprites.size(), at_2.glyphs.size());
    // At factor 2 a glyph 18 texels wide gives a quad 9 units wide, while its rect in the atlas
    // still spans all 18 texels.
    EXPECT_FLOAT_EQ(sprites[0].custom_size->x, at_2.glyphs[0].size.x / 2);
    EXPECT_FLOAT_EQ(sprites[0].rect->width, at_2.glyphs[0].size.x);

    // Copied before the factor changes: at_2 refers to the live component, so reading it after the
    // next update would not give the old width.
    const float logical_width = at_2.size.x;
    world().get_mut<Camera2d>(cam)->edit().target_scale_factor = 1;
    app.update();
    EXPECT_EQ(info(e).generation, 2u) << "a new target factor lays the text out again";
    EXPECT_EQ(info(e).layout.scale_factor, 1.0f);
    EXPECT_NEAR(info(e).layout.size.x, logical_width, 2.0f);
}

TEST_F(Text2dTest, QuadsSitInTheAnchoredBoxOfTheirCamerasOnly) {
    Entity on_0 = spawn_camera(world());
    Entity on_1 = spawn_camera(world(), RenderLayers::layer(1));
    Entity e = spawn_text("Box", Color{0, 1, 0, 1}, Transform::from_xyz(100, 50, 7));
    // With this anchor the box grows right and up from the text's position, so it spans x from 100
    // to 100 + size.x and y from 50 to 50 + size.y, which are the limits checked below.
    world().get_mut<Anchor>(e)->edit() = anchors::bottom_left;
    Entity hidden = world().spawn(Text2d{}, Text::single("x", font, 16), Visibility::Hidden);
    app.update();

    EXPECT_TRUE(frame().view_of(on_1)->sprites.empty());
    const auto& sprites = frame().view_of(on_0)->sprites;
    const text::Vec2 size = info(e).layout.size;
    // Three quads for "Box" also show that the hidden text added none, as its "x" would have been
    // a fourth on this camera.
    ASSERT_EQ(sprites.size(), 3u);
    for (const auto& s : sprites) {
        // A quad's transform gives its centre, so half its size is taken off or added to reach its
        // edges.
        const float half_w = s.custom_size->x / 2, half_h = s.custom_size->y / 2;
        EXPECT_GE(s.transform.tx - half_w, 100.0f - 0.01f);
        EXPECT_LE(s.transform.tx + half_w, 100.0f + size.x + 0.01f);
        EXPECT_GE(s.transform.ty - half_h, 50.0f - 0.01f);
        EXPECT_LE(s.transform.ty + half_h, 50.0f + size.y + 0.01f);
        EXPECT_EQ(s.z, 7.0f);
        EXPECT_EQ(s.color, render::Color::linear(0, 1, 0, 1));
        EXPECT_TRUE(s.image);
    }
    EXPECT_LT(sprites[0].transform.tx, sprites[1].transform.tx) << "left to right";
    EXPECT_TRUE(world().get<ViewVisibility>(e)->visible);
    EXPECT_FALSE(world().get<ViewVisibility>(hidden)->visible);
}

TEST_F(Text2dTest, ScaledParentScalesTheQuadsNotTheRaster) {
    spawn_camera(world());
    Transform scaled;
    scaled.scale = {2, 2};
    Entity parent = world().spawn(scaled);
    Entity e = spawn_text("I");
    set_parent(world(), e, parent);
    app.update();
    ASSERT_EQ(frame().views[0].sprites.size(), 1u);
    const auto& s = frame().views[0].sprites[0];
    EXPECT_EQ(info(e).layout.scale_factor, 1.0f);
    // The parent's scale arrives in the quad's transform, while the raster and custom_size stay at
    // factor 1. A glyph 4 units wide is thus still a 4 unit quad, drawn 8 units wide.
    EXPECT_FLOAT_EQ(s.transform.a, 2.0f);
    EXPECT_FLOAT_EQ(s.custom_size->x, info(e).layout.glyphs[0].size.x);
}

TEST_F(Text2dTest, InvalidSizeIsReportedAndLaidOutOnceMended) {
    spawn_camera(world());
    Entity e = spawn_text("oops");
    // Set before the first frame, so the text has never had a valid layout and no older quads
    // could hide a failure.
    world().get_mut<Text>(e)->edit().sections[0].size = 0;
    app.update();
    app.update();
    EXPECT_EQ(info(e).generation, 0u);
    EXPECT_TRUE(frame().views[0].sprites.empty());
    edit<Text>(e).sections[0].size = 12;
    app.update();
    EXPECT_EQ(info(e).generation, 1u);
    EXPECT_EQ(frame().views[0].sprites.size(), 4u);
}

TEST_F(Text2dTest, WaitsForItsFontToLoad) {
    spawn_camera(world());
    auto loading = world().resource_mut<asset::AssetServer>()->edit().load<asset::FontAsset>(kFontPath);
    Entity e = world().spawn(Text2d{}, Text::single("late", loading, 12));
    // Bounds the wait, so a font that never arrives ends in failed expectations below and not in a
    // test that hangs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (world().resource<asset::AssetServer>()->pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        EXPECT_EQ(info(e).generation, 0u);
        app.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The wait ends as soon as nothing is pending, possibly before any frame has run with the font
    // in place. This frame gives the text its chance; if it was laid out already, generation stays
    // at 1.
    app.update();
    EXPECT_EQ(info(e).generation, 1u);
    EXPECT_EQ(info(e).layout.glyphs.size(), 4u);
}

TEST_F(Text2dTest, AtlasPagesReachImageAssetsWithNewGlyphsCopiedIn) {
    spawn_camera(world());
    spawn_text("A");
    app.update();
    auto& glyphs = *world().resource<TextGlyphs>();
    auto& images = *world().resource<asset::Assets<render::Image>>();
    ASSERT_EQ(glyphs.pages.size(), 1u);
    // Taken before the second text exists, so a higher version afterwards can only come from the
    // frame that adds "W".
    const std::uint64_t version = images.version(glyphs.pages[0].id());

    Entity later = spawn_text("W");
    app.update();
    EXPECT_GT(images.version(glyphs.pages[0].id()), version) << "the page is uploaded again";
    const PixelRect r = info(later).layout.glyphs[0].atlas_rect;
    const render::Image& image = *images.get(glyphs.pages[0]);
    const AtlasPage& page = glyphs.cache.atlas().page(0);
    int inked = 0;
    for (std::uint32_t y = r.y; y < r.y + r.height; ++y)
        for (std::uint32_t x = r.x; x < r.x + r.width; ++x) {
            // Four bytes per pixel with alpha last: on a page 256 wide, the alpha of pixel (3, 2)
            // is byte (2 × 256 + 3) × 4 + 3 = 2063. This needs an image that still holds its
            // pixels, which draw_test.cpp shows is no longer so once they are uploaded.
            const std::uint8_t a = image.pixels()[(y * page.size() + x) * 4 + 3];
            ASSERT_EQ(a, page.alpha_at(x, y));
            inked += a > 0;
        }
    // Without this, an empty cell would pass, since blank pixels equal blank pixels.
    EXPECT_GT(inked, 0);

    // One frame to settle before the version is noted, so that only a truly idle frame is
    // compared.
    app.update();
    const std::uint64_t settled = images.version(glyphs.pages[0].id());
    app.update();
    EXPECT_EQ(images.version(glyphs.pages[0].id()), settled) << "no upload without new glyphs";
}

// A plugin's step in the hook set sees the laid-out glyphs and its quads go
// in before the text's own.
TEST_F(Text2dTest, HookBeforeExtractionSeesTheGlyphsAndPushesQuads) {
    Entity cam = spawn_camera(world());
    Entity e = spawn_text("Hook");
    // The hook captures this local by reference, so the app must not be updated once the test body
    // has ended.
    std::size_t seen_glyphs = 0;
    app.add_systems(Extract,
                    [&](Query<const TextLayoutInfo&, With<Text2d>> texts, ResMut<ExtractedFrame> f) {
                        texts.for_each([&](const TextLayoutInfo& i) {
                            seen_glyphs += i.layout.glyphs.size();
                            render::SpriteItem shadow;
                            shadow.color = render::Color::linear(0, 0, 0, 0.5f);
                            // Needs a view in the frame already, which the camera spawned above
                            // provides. The quad has no image and is pushed without marking the
                            // frame as changed.
                            f.bypass_change_detection().views[0].sprites.push_back(shadow);
                        });
                    })
        .in_set<PreExtractText2d>();
    app.update();
    EXPECT_EQ(seen_glyphs, 4u);
    const auto& sprites = frame().view_of(cam)->sprites;
    // One shadow for the single text, then the four glyphs of "Hook".
    ASSERT_EQ(sprites.size(), 5u);
    EXPECT_EQ(sprites[0].color.a, 0.5f) << "the hook's quad comes first";
    EXPECT_EQ(info(e).layout.glyphs.size(), 4u);
}

}  // namespace
}  // namespace text_ecs_test
