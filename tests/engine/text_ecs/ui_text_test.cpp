// Text on interface nodes, headless: sizing through the node's measure,
// wrapping at the final width, and the glyph quads of the interface camera.
#include "support.hpp"

#include "engine/hierarchy/hierarchy.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/window/window.hpp"
#include "tests/engine/support/offscreen.hpp"

#include <algorithm>
#include <vector>

namespace text_ecs_test {
namespace {

using namespace engine::ui;
using engine::ui::Node;

// A 400 × 300 window at scale factor 2 and a camera showing a 400 × 300
// area centred on the origin: logical pixel (x, y) is world (x − 200, 150 − y).
class UiTextTest : public testing::Test {
protected:
    // The viewport goes in after the plugins, so these values are the ones in force when the first
    // frame runs. No frame runs here, which lets a test expect generation 1 after its own first
    // update.
    void SetUp() override {
        add_ui_plugins(app);
        app.insert_resource(UiViewport{{400, 300}, 2.0f});
        font = add_font(app);
        camera = spawn_ui_camera(world(), 400, 300);
        app.add_systems(Last, [this](Query<Entity, Changed<TextLayoutInfo>> q) {
            layouts_changed = 0;
            q.for_each([this](Entity) { ++layouts_changed; });
        });
    }
    World& world() { return app.world(); }
    // Places a node by its offset from its parent's top left corner. Without a width the node
    // keeps the default and takes its size from its content, which the sizing tests rely on; the
    // height is left to the caller in any case.
    static Node box(float left, float top, std::optional<float> width = std::nullopt) {
        Node n;
        n.position_type = PositionType::Absolute;
        n.left = Val::px(left);
        n.top = Val::px(top);
        if (width) n.width = Val::px(*width);
        return n;
    }
    Entity spawn_text(Node node, std::string s, Color color = {}) {
        return world().spawn(UiText{}, node, Text::single(std::move(s), font, 16, color));
    }
    const TextLayoutInfo& info(Entity e) { return *world().get<TextLayoutInfo>(e); }
    // Returned by value, so a size taken before an edit can still be compared with the one after
    // it.
    engine::Vec2 logical_size(Entity e) {
        const ComputedNode& c = *world().get<ComputedNode>(e);
        return {c.logical_size().x, c.logical_size().y};
    }
    template <class T>
    T& edit(Entity e) {
        world().mark_changed<T>(e);
        return world().get_mut<T>(e)->edit();
    }
    const std::vector<render::SpriteItem>& sprites() {
        return world().resource<ExtractedFrame>()->view_of(camera)->sprites;
    }
    // Tells glyphs from backgrounds by the image, which plain colour quads lack. That holds as
    // long as no test here spawns a node showing a picture. The order of the frame list is kept.
    std::vector<render::SpriteItem> glyph_sprites() {
        std::vector<render::SpriteItem> out;
        for (const auto& s : sprites())
            if (s.image) out.push_back(s);
        return out;
    }
    // A sprite's extent in logical pixels of the window, y down.
    struct Extent {
        float x0, y0, x1, y1;
    };
    // Undoes the camera's mapping and turns centre and size into edges. A 10 × 8 quad centred at
    // world (−180, 120) has its centre at pixel (20, 30), so it covers x 15 to 25 and y 26 to 34.
    // It reads no scale or rotation and needs custom_size to be set.
    static Extent extent(const render::SpriteItem& s) {
        const float cx = s.transform.tx + 200, cy = 150 - s.transform.ty;
        return {cx - s.custom_size->x / 2, cy - s.custom_size->y / 2, cx + s.custom_size->x / 2,
                cy + s.custom_size->y / 2};
    }

    App app;
    FontHandle font;
    Entity camera;
    int layouts_changed = 0;
};

TEST_F(UiTextTest, AutoWidthNodeTakesTheSizeOfItsTextAndFollowsIt) {
    Entity e = spawn_text(box(10, 10), "Hello");
    app.update();
    ASSERT_EQ(info(e).generation, 1u);
    EXPECT_EQ(info(e).layout.lines.size(), 1u);
    EXPECT_EQ(info(e).layout.glyphs.size(), 5u);
    EXPECT_EQ(info(e).layout.scale_factor, 2.0f) << "laid out at the interface's scale factor";
    const engine::Vec2 hello = logical_size(e);
    // Both sizes are logical, and half a logical pixel is one physical pixel at scale factor 2,
    // which is the room left for rounding.
    EXPECT_NEAR(hello.x, info(e).layout.size.x, 0.5f);
    EXPECT_NEAR(hello.y, info(e).layout.size.y, 0.5f);
    EXPECT_GT(hello.x, 0.0f);

    edit<Text>(e).sections[0].text = "Hello world";
    app.update();
    EXPECT_EQ(info(e).generation, 2u);
    EXPECT_EQ(info(e).layout.lines.size(), 1u);
    // The margin of 10 is far above rounding, so only a node measured anew with the longer text
    // can pass.
    EXPECT_GT(logical_size(e).x, hello.x + 10) << "the node grows with its text in the same frame";
    EXPECT_NEAR(logical_size(e).x, info(e).layout.size.x, 0.5f);
}

TEST_F(UiTextTest, WrapsInsideAFixedWidthParent) {
    Entity parent = world().spawn(box(0, 0, 70.0f));
    Node inner;
    // Padding of 3 on both sides leaves 70 − 6 = 64 logical pixels for the lines, the limit
    // checked below.
    inner.padding = Sides::all(Val::px(3));
    Entity e = spawn_text(inner, "Hello brave new world");
    add_child(world(), parent, e);
    app.update();
    ASSERT_GT(info(e).generation, 0u);
    EXPECT_GE(info(e).layout.lines.size(), 2u);
    EXPECT_LE(logical_size(e).x, 70.0f + 1e-3f);
    // Line widths are in physical pixels, so they are halved before being held against the 64
    // logical pixels of the content box.
    for (const LineBox& line : info(e).layout.lines) EXPECT_LE(line.width / 2, 64.0f + 0.5f);
    // The node's height includes its padding above and below, 2 × 3 = 6, on top of the text's own
    // height.
    EXPECT_NEAR(logical_size(e).y, info(e).layout.size.y + 6, 0.5f) << "the node is as tall as its lines";

    // NoWrap keeps one line, sticking out of the parent.
    edit<TextLayoutSettings>(e).linebreak = LineBreak::NoWrap;
    app.update();
    EXPECT_EQ(info(e).layout.lines.size(), 1u);
}

TEST_F(UiTextTest, GlyphQuadsLieInTheContentBoxAboveTheBackgroundBelowLaterNodes) {
    Node n = box(20, 30);
    // Moves the content box to start at (25, 35), so glyphs placed at the node's corner instead
    // would fail the checks below.
    n.padding = Sides::all(Val::px(5));
    Entity e = spawn_text(n, "Hi there", Color{1, 0, 0, 1});
    world().insert(e, BackgroundColor{render::Color::white()});
    // Spawned after the text and so stacked above it. It lies well clear of the text, as only its
    // depth matters here.
    Node strip = box(0, 0, 400.0f);
    strip.height = Val::px(5);
    world().spawn(strip, BackgroundColor{render::Color::linear(0, 0, 1, 1)});
    app.update();
    app.update();  // the atlas page reaches the render assets

    const auto& all = sprites();
    // Guards the indexing of the first two quads: the two backgrounds and at least one glyph must
    // be there.
    ASSERT_GE(all.size(), 3u);
    EXPECT_FALSE(all[0].image) << "the background comes first";
    const Extent bg = extent(all[0]);
    const auto glyphs = glyph_sprites();
    ASSERT_EQ(glyphs.size(), info(e).layout.glyphs.size());
    for (const auto& g : glyphs) {
        const Extent q = extent(g);
        EXPECT_GE(q.x0, bg.x0 + 5 - 1e-3f);
        EXPECT_GE(q.y0, bg.y0 + 5 - 1e-3f);
        EXPECT_LE(q.x1, bg.x1 - 5 + 1e-3f);
        EXPECT_LE(q.y1, bg.y1 - 5 + 1e-3f);
        EXPECT_GT(g.z, all[0].z) << "drawn above its background";
        // The second quad has to be the strip, because a glyph in that place would be compared
        // with itself and fail. Backgrounds therefore come before glyphs in the list, and it is z,
        // not list order, that puts the text between them.
        EXPECT_LT(g.z, all[1].z) << "drawn below the node stacked after it";
        EXPECT_EQ(g.color, render::Color::linear(1, 0, 0, 1));
    }
    // The glyphs were only checked relative to the background, so its own place is pinned to the
    // position given to the node.
    EXPECT_NEAR(bg.x0, 20, 1e-3f);
    EXPECT_NEAR(bg.y0, 30, 1e-3f);
}

TEST_F(UiTextTest, GlyphsAreCutByAClippingParent) {
    Node clip = box(0, 0, 30.0f);
    clip.overflow = Overflow::both(OverflowAxis::Clip);
    clip.height = Val::px(100);
    Entity parent = world().spawn(clip);
    Entity e = spawn_text(Node{}, "Wide words beyond the edge");
    // With wrapping on, the text would break at the parent's 30 pixels and little or nothing would
    // reach past the clip.
    world().get_mut<TextLayoutSettings>(e)->edit().linebreak = LineBreak::NoWrap;
    add_child(world(), parent, e);
    // This first frame is needed for its layout alone: the clip edge is derived from where the
    // fifth glyph ends up.
    app.update();
    ASSERT_GT(info(e).layout.size.x, 60.0f);
    // The clip's edge runs through the middle of the fifth glyph.
    const float edge = info(e).layout.glyphs[4].position.x / 2;
    // The text starts at the window's left edge, so a layout position is also a window position
    // once halved. A glyph centred at physical 90 puts the edge at logical 45.
    edit<Node>(parent).width = Val::px(edge);
    app.update();
    app.update();
    const auto glyphs = glyph_sprites();
    // The space yields no glyph, so the fifth is the "w" of "words". The four of "Wide" lie before
    // the edge, the "w" straddles it and the rest start beyond it.
    ASSERT_EQ(glyphs.size(), 5u) << "glyphs wholly outside are dropped";
    for (const auto& g : glyphs) EXPECT_LE(extent(g).x1, edge + 1e-3f);
    // The straddling glyph shows only the matching part of its atlas cell.
    const auto last = std::max_element(glyphs.begin(), glyphs.end(),
                                       [](const auto& a, const auto& b) { return extent(a).x1 < extent(b).x1; });
    // Both are in texels and can be compared directly, unlike the quad's extent, which is in
    // logical pixels.
    const float shown = last->rect->width, whole = info(e).layout.glyphs[4].size.x;
    EXPECT_NEAR(extent(*last).x1, edge, 1e-3f);
    // Half a texel of margin on either side rules out both an uncut glyph and an empty sliver. A
    // glyph 20 texels wide, cut at its middle, should show about 10.
    const bool cut = shown < whole - 0.5f && shown > 0.5f;
    EXPECT_TRUE(cut) << "a glyph straddling the edge is cut, not dropped";
}

// A text is skipped whole when none of its ink meets its clip (a line
// scrolled out of a list); one that meets it by any glyph keeps exactly the
// glyphs that do.
TEST_F(UiTextTest, OnlyGlyphsMeetingTheClipAreDrawnWhereverTheTextLies) {
    // The list covers x 100 to 180 and y 100 to 140 of the window, the numbers used in the overlap
    // test below.
    Node list = box(100, 100, 80.0f);
    list.height = Val::px(40);
    list.overflow = Overflow::both(OverflowAxis::Clip);
    Entity parent = world().spawn(list);
    Entity e = spawn_text(box(0, 0), "Wide words beyond");
    world().get_mut<TextLayoutSettings>(e)->edit().linebreak = LineBreak::NoWrap;
    add_child(world(), parent, e);
    app.update();
    app.update();
    // Taken while the text lies at the list's corner and then used to place it just outside or
    // barely inside. Moving the node does not alter its size, so one reading serves every case.
    const engine::Vec2 size = logical_size(e);
    ASSERT_GT(size.x, 80.0f) << "the fixture is wider than its list";
    struct Case {
        const char* what;
        float left, top;
    };
    // Offsets count from the list's corner. With a top of −size.y the node's bottom only touches
    // the list's top at 100, while −size.x + 4 leaves the node's last 4 pixels inside, from 100 to
    // 104.
    const Case cases[] = {
        {"inside, cut on the right", 0, 10},
        {"cut on the left", -40, 10},
        {"cut at the top", 0, -8},
        {"below the list", 0, 40},
        {"far below", 0, 400},
        {"above the list", 0, -size.y},
        {"right of the list", 80, 10},
        {"left of the list", -size.x - 1, 10},
        {"only its last glyph's end inside", -size.x + 4, 10},
        {"only its glyphs' bottoms inside", 0, -size.y + 4},
    };
    for (const Case& c : cases) {
        edit<Node>(e).left = Val::px(c.left);
        edit<Node>(e).top = Val::px(c.top);
        app.update();
        // Expected from the layout alone: the glyphs whose quad overlaps the
        // list's box (logical pixels, glyph positions at scale factor 2).
        std::size_t want = 0;
        for (const PositionedGlyph& g : info(e).layout.glyphs) {
            // A glyph without an area has nothing to draw, so no quad is expected for it.
            if (g.size.x <= 0 || g.size.y <= 0) continue;
            const float x0 = 100 + c.left + g.top_left().x / 2, y0 = 100 + c.top + g.top_left().y / 2;
            const float x1 = x0 + g.size.x / 2, y1 = y0 + g.size.y / 2;
            // The comparisons are strict, so a quad that only touches the edge does not count.
            // With left at −40, a glyph starting at physical 60 and 30 wide runs from 100 − 40 +
            // 30 = 90 to 105; it crosses 100 and is expected.
            if (x1 > 100 && x0 < 180 && y1 > 100 && y0 < 140) ++want;
        }
        EXPECT_EQ(glyph_sprites().size(), want) << c.what;
    }
}

TEST_F(UiTextTest, UnchangedTextIsNotLaidOutOrMeasuredAgain) {
    Entity e = spawn_text(box(0, 0), "Steady", Color{1, 1, 1, 1});
    app.update();
    ASSERT_EQ(info(e).generation, 1u);
    // Noted after the first frame, so later comparisons show whether the text's measure was
    // replaced.
    const std::uint32_t revision = world().get<ContentSize>(e)->revision;

    for (int i = 0; i < 3; ++i) {
        app.update();
        // Checked inside the loop because the count is reset every frame; after the loop, only the
        // third frame would be covered.
        EXPECT_EQ(layouts_changed, 0);
    }
    EXPECT_EQ(info(e).generation, 1u);
    EXPECT_EQ(world().get<ContentSize>(e)->revision, revision);

    // Moving the node is no new text: same width, no layout.
    edit<Node>(e).left = Val::px(40);
    app.update();
    EXPECT_EQ(layouts_changed, 0);

    edit<Text>(e).sections[0].text = "Steadier";
    app.update();
    EXPECT_EQ(info(e).generation, 2u);
    EXPECT_EQ(layouts_changed, 1);
    // Asks for a different revision and not for the next one, so the test does not depend on how
    // many steps an edit takes.
    EXPECT_NE(world().get<ContentSize>(e)->revision, revision);

    // A new interface scale re-measures and re-rasterises.
    app.insert_resource(UiViewport{{400, 300}, 1.0f});
    app.update();
    EXPECT_EQ(info(e).layout.scale_factor, 1.0f);
}

// One measure is asked about many widths in a row, repeats included: each
// answer is the text laid out at that width, whatever was asked before.
TEST(UiTextMeasure, EveryWidthGetsItsOwnSizeAndRepeatsGetTheSameOne) {
    auto loaded = Font::from_file(kAssetRoot / kFontPath);
    ASSERT_TRUE(loaded) << loaded.error << " (run scripts/prepare-assets.sh)";
    GlyphCache glyphs;
    auto block = std::make_shared<TextBlock>();
    TextSection section;
    section.text = "Hello brave new world";
    section.font = loaded.font;
    section.size = 16;
    block->sections.push_back(section);
    block->scale_factor = 2;
    // The reference answer: lays out a copy, so the block shared with the measure keeps its own
    // width. No width means no wrapping.
    const auto laid_at = [&](std::optional<float> width) {
        TextBlock b = *block;
        b.max_width = width;
        return layout_text(b, glyphs).size;
    };
    const layout::MeasureFunc measure = ui_text_measure(block, true, glyphs);
    using layout::AvailableSpace;
    struct Case {
        const char* what;
        layout::MeasureInput in;
        std::optional<float> wrap;  // the width the answer is laid out at
    };
    const layout::MeasureInput max_content{std::nullopt, std::nullopt, AvailableSpace::max_content(),
                                           AvailableSpace::max_content()};
    const layout::MeasureInput min_content{std::nullopt, std::nullopt, AvailableSpace::min_content(),
                                           AvailableSpace::max_content()};
    const layout::MeasureInput offered_60{std::nullopt, std::nullopt, AvailableSpace::definite(60),
                                          AvailableSpace::max_content()};
    // A known width outranks the available space: the text must wrap at 60 even though max-content
    // is on offer.
    const layout::MeasureInput known_60{60.0f, std::nullopt, AvailableSpace::max_content(),
                                        AvailableSpace::max_content()};
    const layout::MeasureInput offered_120{std::nullopt, std::nullopt, AvailableSpace::definite(120),
                                           AvailableSpace::max_content()};
    // Widths alternate and each repeat comes after other questions, so an answer wrongly carried
    // over from the previous question, or kept under the wrong width, would show up.
    const Case cases[] = {
        {"max-content", max_content, std::nullopt},  {"offered 60", offered_60, 60.0f},
        {"min-content", min_content, 0.0f},          {"offered 120", offered_120, 120.0f},
        {"offered 60 again", offered_60, 60.0f},     {"max-content again", max_content, std::nullopt},
        {"known 60", known_60, 60.0f},               {"min-content again", min_content, 0.0f},
    };
    for (const Case& c : cases) {
        const engine::Vec2 want = laid_at(c.wrap);
        const layout::Size got = measure(c.in);
        // A known width is returned as it is: "known 60" must answer exactly 60 even if its
        // longest line is shorter. The other cases answer with the width of the laid-out text.
        EXPECT_FLOAT_EQ(got.width, c.in.known_width.value_or(want.x)) << c.what;
        EXPECT_FLOAT_EQ(got.height, want.y) << c.what;
    }
    // If the text fitted into 60, wrapped and unwrapped heights would be equal and the cases above
    // would prove little.
    EXPECT_GT(laid_at(60.0f).y, laid_at(std::nullopt).y) << "the fixture wraps at 60";
}

// Drawn offscreen and read back: a 64 × 48 window whose interface camera
// shows the whole of it.
TEST(UiTextDrawTest, TextIsDrawnOverItsBackgroundInsideItsBox) {
    App app;
    // Also runs the first frame and makes sure of one pixel per logical pixel, without which node
    // positions could not be compared with pixel positions.
    if (const std::string why = start_ui_drawing(app, 64, 48); !why.empty()) SKIP_UNLESS_DRAWING_REQUIRED(why);
    const FontHandle font = add_font(app);

    Node n;
    n.position_type = PositionType::Absolute;
    n.left = Val::px(6);
    n.top = Val::px(8);
    n.padding = Sides::all(Val::px(4));
    Text t = Text::single("HI", font, 20, Color{1, 0, 0, 1});
    // Without smoothing a pixel is either glyph or background, so the census can ask for exact red
    // and exact blue.
    t.sections[0].smoothing = Smoothing::None;
    const Entity e = app.world().spawn(UiText{}, n, std::move(t), BackgroundColor{render::Color::linear(0, 0, 1, 1)});
    app.update();
    app.update();
    const auto shot = render::capture(app.world(), CameraTarget::window());
    ASSERT_TRUE(shot) << shot.error;
    const auto& image = shot.image;
    ASSERT_EQ(image.width, 64);

    const engine::Vec2 size = app.world().get<ComputedNode>(e)->logical_size();
    const float x0 = 6, y0 = 8, x1 = 6 + size.x, y1 = 8 + size.y;
    int red = 0, blue = 0, red_outside_content = 0, lit_outside_box = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Rows follow one another without gaps, four bytes per pixel: pixel (10, 9) of this 64
            // wide image starts at byte (9 × 64 + 10) × 4 = 2344.
            const std::uint8_t* px = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
            // A pixel counts as inside only when its whole square is, hence the + 1 on the far
            // side. The box starts at pixel (6, 8) and the content, 4 further in, at (10, 12).
            const bool inside_box = x >= x0 && x + 1 <= x1 && y >= y0 && y + 1 <= y1;
            const bool inside_content = x >= x0 + 4 && x + 1 <= x1 - 4 && y >= y0 + 4 && y + 1 <= y1 - 4;
            if (px[0] == 255 && px[2] == 0) {
                ++red;
                if (!inside_content) ++red_outside_content;
            }
            if (px[2] == 255 && px[0] == 0) ++blue;
            // Any lit channel counts, so stray background is caught here as well as stray glyphs.
            if ((px[0] || px[1] || px[2]) && !inside_box) ++lit_outside_box;
        }
    EXPECT_GT(red, 30) << "the glyphs cover their background";
    // Guards against a missing background, which the two checks for stray pixels would not notice.
    EXPECT_GT(blue, 100);
    EXPECT_EQ(red_outside_content, 0);
    EXPECT_EQ(lit_outside_box, 0);
}

}  // namespace
}  // namespace text_ecs_test
