// The built-in default font: spans that name no font are laid out and drawn
// with the monospaced face compiled into the engine; spans naming a font keep
// it, and one still loading is waited for rather than replaced.
#include "support.hpp"

#include "engine/text/default_font.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_layout.hpp"

#include <string>
#include <vector>

namespace text_ecs_test {
namespace {

using namespace engine::ui;
using engine::ui::Node;

// Physical width of the first line of a one-line layout.
float line_width(const TextLayout& layout) { return layout.lines.empty() ? 0.0f : layout.lines[0].width; }

// Loads the built-in bytes without an app and shapes letters of very different natural widths,
// because equal advances for those are what makes the face monospaced.
TEST(DefaultFontData, IsALoadableMonospacedFace) {
    const auto bytes = default_font_bytes();
    ASSERT_GT(bytes.size(), 100'000u) << "the whole face is built in";
    EXPECT_EQ(bytes[0], 0x00);  // TrueType outlines: version 1.0
    EXPECT_EQ(bytes[1], 0x01);
    auto loaded = load_default_font();
    ASSERT_TRUE(loaded) << loaded.error;
    Font& font = *loaded.font;
    const std::u32string letters = U"ilWM.m ";
    std::vector<std::pair<char32_t, std::uint32_t>> points;
    for (std::uint32_t i = 0; i < letters.size(); ++i) {
        EXPECT_NE(font.glyph_index(letters[i]), 0u) << "the face has every letter";
        // Each code point is paired with its index in the string, the form in which shape() takes
        // its input.
        points.push_back({letters[i], i});
    }
    const auto shaped = font.shape(points, 13.0f, true);
    // One glyph per letter is needed before advances are compared; a ligature would merge letters
    // and make the comparison meaningless.
    ASSERT_EQ(shaped.size(), letters.size());
    for (const ShapedGlyph& g : shaped) EXPECT_EQ(g.x_advance, shaped[0].x_advance) << "glyph " << g.glyph_id;
    EXPECT_GT(shaped[0].x_advance, 0);
}

// An app with the text plugin, a camera, and the asset folder's
// proportional font for spans that name one.
class DefaultFontTest : public testing::Test {
protected:
    // The plugins go first because they provide the font store, which fonts() dereferences without
    // a check.
    void SetUp() override {
        add_plugins(app);
        named = add_font(app);
        spawn_camera(world());
    }
    World& world() { return app.world(); }
    const asset::Assets<asset::FontAsset>& fonts() { return *world().resource<asset::Assets<asset::FontAsset>>(); }
    // Returns the pointer itself, so that a test can check it for null or pass it on as the
    // fallback.
    const DefaultFont* default_font() { return world().resource<DefaultFont>(); }
    // An empty handle means that the span names no font. The weight is set on the single section
    // before the text moves into the entity.
    Entity spawn_text(std::string s, FontHandle font, std::uint16_t weight = 400) {
        Text t = Text::single(std::move(s), std::move(font), 13);
        t.sections[0].weight = weight;
        return world().spawn(Text2d{}, std::move(t));
    }
    // Dereferences the component directly, so call it only after app.update() has laid the text
    // out.
    const TextLayout& layout(Entity e) { return world().get<TextLayoutInfo>(e)->layout; }

    App app;
    FontHandle named;
};

TEST_F(DefaultFontTest, PluginAddsTheFaceAsAFontAssetThatStays) {
    ASSERT_NE(default_font(), nullptr);
    const FontHandle handle = default_font()->handle;
    // The strong handle in the resource keeps the asset alive. With a weak one the face could be
    // freed in the frames that follow, as no text here uses it.
    EXPECT_TRUE(handle.is_strong());
    for (int i = 0; i < 3; ++i) app.update();  // dropped assets are freed in these frames
    const asset::FontAsset* asset = fonts().get(handle);
    ASSERT_NE(asset, nullptr);
    ASSERT_NE(asset->font, nullptr);
    EXPECT_NE(asset->font->glyph_index(U'W'), 0u);
}

// Calls make_text_block() directly and compares Font pointers, so each span is matched to the
// exact face it received and not just to one that looks alike.
TEST_F(DefaultFontTest, EachSpanGetsItsOwnFontOrTheDefault) {
    const Font* builtin = fonts().get(default_font()->handle)->font.get();
    const Font* verdana = fonts().get(named)->font.get();
    ASSERT_NE(builtin, verdana);
    // A font whose load has not finished: its id exists, its value not yet.
    const FontHandle loading = world().resource_mut<asset::Assets<asset::FontAsset>>()->edit().reserve();

    struct Case {
        const char* what;
        std::vector<FontHandle> spans;
        // Null stands for a world without a default font.
        const DefaultFont* fallback;
        // False when some span has no usable font yet. The block is then not read, so such rows
        // list no fonts.
        bool built;
        std::vector<const Font*> fonts;
    };
    // One span that is still loading holds back the whole block, even beside a span that could be
    // built. A missing default matters only to spans that name no font, so the last row still
    // builds.
    const std::vector<Case> cases = {
        {"no font", {FontHandle{}}, default_font(), true, {builtin}},
        {"named font", {named}, default_font(), true, {verdana}},
        {"mixed spans", {named, FontHandle{}, named}, default_font(), true, {verdana, builtin, verdana}},
        {"the default's own handle", {default_font()->handle}, default_font(), true, {builtin}},
        {"named font still loading", {loading}, default_font(), false, {}},
        {"still loading beside a default span", {FontHandle{}, loading}, default_font(), false, {}},
        {"no default to fall back on", {FontHandle{}}, nullptr, false, {}},
        {"named font without a default", {named}, nullptr, true, {verdana}},
    };
    for (const Case& c : cases) {
        Text t;
        for (const FontHandle& h : c.spans) {
            TextSpan s;
            s.text = "ab";
            s.font = h;
            t.sections.push_back(s);
        }
        TextBlock block;
        const bool built = make_text_block(t, {}, std::nullopt, &fonts(), c.fallback, 1.0f, block);
        EXPECT_EQ(built, c.built) << c.what;
        if (!built) continue;
        ASSERT_EQ(block.sections.size(), c.fonts.size()) << c.what;
        for (std::size_t i = 0; i < c.fonts.size(); ++i)
            EXPECT_EQ(block.sections[i].font.get(), c.fonts[i]) << c.what << ", span " << i;
    }
}

TEST_F(DefaultFontTest, TextWithoutAFontIsLaidOutMonospacedWithTheDefaultMetrics) {
    const Entity narrow = spawn_text("il", {});
    const Entity wide = spawn_text("WM", {});
    const Entity bold = spawn_text("WM", {}, 700);
    app.update();
    ASSERT_EQ(layout(narrow).glyphs.size(), 2u);
    ASSERT_EQ(layout(wide).glyphs.size(), 2u);
    EXPECT_GT(line_width(layout(narrow)), 0.0f);
    // In a proportional face "il" would be much narrower than "WM"; equal widths show that the
    // default face was used for both.
    EXPECT_FLOAT_EQ(line_width(layout(narrow)), line_width(layout(wide))) << "every letter has one advance";
    EXPECT_EQ(layout(bold).size, layout(wide).size) << "a weight is accepted, not synthesised";

    // The same text laid out directly with the built-in face.
    TextBlock block;
    TextSection s;
    s.text = "WM";
    s.font = fonts().get(default_font()->handle)->font;
    s.size = 13;
    block.sections.push_back(s);
    // A separate cache makes this layout independent of the glyphs the app has already stored.
    // Font, text and size match the entity's, so the results must be equal.
    GlyphCache cache;
    const TextLayout direct = layout_text(block, cache);
    EXPECT_EQ(layout(wide).size, direct.size);
    EXPECT_FLOAT_EQ(line_width(layout(wide)), line_width(direct));
}

TEST_F(DefaultFontTest, TextNamingAFontKeepsItsProportionalAdvances) {
    const Entity narrow = spawn_text("il", named);
    const Entity wide = spawn_text("WM", named);
    const Entity builtin = spawn_text("WM", {});
    app.update();
    ASSERT_EQ(layout(narrow).glyphs.size(), 2u);
    ASSERT_EQ(layout(wide).glyphs.size(), 2u);
    // In the built-in face both words would have the same width, so a factor of more than two
    // shows that the default did not replace the named font.
    EXPECT_LT(line_width(layout(narrow)) * 2, line_width(layout(wide)));
    EXPECT_NE(line_width(layout(wide)), line_width(layout(builtin)));
}

TEST(DefaultFontUiTest, InterfaceTextWithoutAFontSizesItsNode) {
    App app;
    add_ui_plugins(app);
    app.insert_resource(UiViewport{{400, 300}, 1.0f});
    spawn_ui_camera(app.world(), 400, 300);
    Node n;
    // Absolute positioning takes the nodes out of the normal flow, so neither text affects the
    // size or place of the other.
    n.position_type = PositionType::Absolute;
    const Entity narrow = app.world().spawn(UiText{}, n, Text::single("iiii", {}, 13));
    const Entity wide = app.world().spawn(UiText{}, n, Text::single("MMMM", {}, 13));
    app.update();
    const TextLayoutInfo& info = *app.world().get<TextLayoutInfo>(narrow);
    // A generation above zero shows that a layout was made, so the glyph count below is not read
    // from an untouched component.
    ASSERT_GT(info.generation, 0u);
    EXPECT_EQ(info.layout.glyphs.size(), 4u);
    const engine::Vec2 a = app.world().get<ComputedNode>(narrow)->logical_size();
    const engine::Vec2 b = app.world().get<ComputedNode>(wide)->logical_size();
    // Four letters at 13 px must each be more than 5 px wide, which a node that ignored its text
    // would not reach.
    EXPECT_GT(a.x, 4 * 5.0f);
    EXPECT_GT(a.y, 10.0f);
    EXPECT_EQ(a.x, b.x) << "a monospaced face";
}

// Drawn offscreen: a 64 × 48 window whose interface camera shows all of it.
TEST(DefaultFontUiTest, InterfaceTextWithoutAFontDrawsInsideItsBox) {
    App app;
    // The returned text is the reason why drawing cannot start, and empty means that it can. This
    // comes before any entity is spawned.
    if (const std::string why = start_ui_drawing(app, 64, 48); !why.empty()) SKIP_UNLESS_DRAWING_REQUIRED(why);

    Node n;
    n.position_type = PositionType::Absolute;
    n.left = Val::px(6);
    n.top = Val::px(8);
    // Pure red text leaves green and blue at zero in every pixel, so any other colour in the
    // picture would have come from something else.
    Text t = Text::single("Chat", {}, 13, Color{1, 0, 0, 1});
    const Entity e = app.world().spawn(UiText{}, n, std::move(t));
    app.update();
    app.update();
    const auto shot = render::capture(app.world(), CameraTarget::window());
    ASSERT_TRUE(shot) << shot.error;
    const auto& image = shot.image;
    ASSERT_EQ(image.width, 64);

    // The box is read after the updates because its size comes from the laid-out text. Its corner
    // is the left and top offset given above.
    const engine::Vec2 size = app.world().get<ComputedNode>(e)->logical_size();
    ASSERT_GT(size.x, 0.0f);
    const float x0 = 6, y0 = 8, x1 = 6 + size.x, y1 = 8 + size.y;
    int lit = 0, lit_outside_box = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Rows follow each other with four bytes per pixel, so pixel (6, 8) in the 64-wide
            // image starts at (8 * 64 + 6) * 4 = 2072.
            const std::uint8_t* px = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
            EXPECT_EQ(px[1], 0) << x << "," << y;
            EXPECT_EQ(px[2], 0) << x << "," << y;
            if (px[0] == 0) continue;
            ++lit;
            // A pixel covers x to x + 1, so it must lie wholly inside the box. With a right edge
            // at 34.5, a lit pixel 34 ends at 35 and counts as outside.
            if (x < x0 || x + 1 > x1 || y < y0 || y + 1 > y1) ++lit_outside_box;
        }
    // Without a minimum amount of ink, an empty picture would also pass the check for nothing
    // outside the box.
    EXPECT_GT(lit, 30) << "four letters of ink";
    EXPECT_EQ(lit_outside_box, 0);
}

}  // namespace
}  // namespace text_ecs_test
