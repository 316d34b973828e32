// Outline extraction on synthetic laid-out texts, headless: the width's
// rounding, the colour, the copies and their runs, the quads pushed for
// interface text, and the rim world text's own glyph quads carry.
#include "support.hpp"

#include "engine/hierarchy/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_layout.hpp"
#include "tests/engine/ui/absolute_box.hpp"

#include <cmath>
#include <limits>
#include <optional>

namespace text_outline_test {
namespace {

using namespace text_outline::extract;
using render::ImageId;
using engine::test::absolute_box;

// ---- the width, the colour and the copies --------------------------------

struct RoundingCase {
    // The expected pixels are width times scale_factor, rounded to a whole number: 1.2 at 1.25 is
    // 1.5 and becomes 2. Zero stands for no outline.
    float width, scale_factor, pixels;
};

TEST(OutlinePixels, RoundsToWholePhysicalPixelsAndDropsWhatIsNotPositive) {
    // Either factor may be NaN, and the product is then NaN too. NaN fails every ordered
    // comparison, so a guard that only looked for values at or below zero would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const RoundingCase cases[] = {
        {1.0f, 1.0f, 1}, {1.0f, 1.5f, 2},  // 1.5 rounds up
        {1.0f, 2.0f, 2}, {0.5f, 1.0f, 1},  // halves away from zero
        {0.3f, 1.0f, 0}, {1.2f, 1.25f, 2}, {2.4f, 1.0f, 2}, {-1.0f, 1.0f, 0},
        {-0.5f, 1.0f, 0}, {0.0f, 2.0f, 0}, {nan, 1.0f, 0}, {1.0f, nan, 0},
        {inf, 1.0f, 0},  // would place the copies at infinity
    };
    for (const RoundingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " at " << c.scale_factor);
        // Whole numbers are exact in a float, so plain equality will do here. A NaN result would
        // also fail this check, since NaN equals nothing, not even itself.
        EXPECT_EQ(outline_pixels(c.width, c.scale_factor), c.pixels);
    }
}

TEST(OutlineColor, MultipliesTheOutlineAlphaByTheTextAlpha) {
    const TextOutline outline{1.0f, render::Color::linear(0.2f, 0.4f, 0.6f, 0.8f)};
    const render::Color half = outline_color(outline, 0.5f);
    // Alpha is a product, 0.8 × 0.5, and is compared with a few units of rounding allowed. The
    // other channels are compared exactly, because they must come through unchanged and not
    // multiplied by alpha.
    EXPECT_FLOAT_EQ(half.a, 0.4f);
    EXPECT_EQ(half.r, 0.2f);
    EXPECT_EQ(half.g, 0.4f);
    EXPECT_EQ(half.b, 0.6f);
    EXPECT_EQ(outline_color(outline, 1.0f), outline.color) << "an opaque text keeps the outline's own alpha";
}

TEST(OutlineColor, TextAlphaIsTheGlyphsSpanOrItsLaidOutColour) {
    // The span's alpha (0.5) and the glyph's laid-out alpha (0.25) differ on purpose, so the
    // result shows which of the two was read.
    text::Text t = text::Text::single("a", {}, 12, text::Color{1, 1, 1, 0.5f});
    text::PositionedGlyph g;
    g.color = text::Color{1, 1, 1, 0.25f};
    EXPECT_EQ(text_alpha(t, g), 0.5f);
    // The text has one span, so index 3 lies past the end. The lookup must then fall back to the
    // 0.25 stored in the glyph instead of reading outside the spans.
    g.section = 3;  // a span removed since the layout
    EXPECT_EQ(text_alpha(t, g), 0.25f);
    EXPECT_EQ(text_alpha(text::Text::single("a", {}, 12), text::PositionedGlyph{}), 1.0f)
        << "a text with the default colour is opaque";
}

TEST(OutlineOffsets, RightLeftThenBothVerticalDirections) {
    // Offsets are in layout space, where y grows downwards, so the third copy is the lower one and
    // the fourth the upper one. The quad tests below find a copy by its place in this order, so
    // changing it breaks their indices.
    const auto o = outline_offsets(2);
    EXPECT_EQ(o[0], (text::Vec2{2, 0}));
    EXPECT_EQ(o[1], (text::Vec2{-2, 0}));
    EXPECT_EQ(o[2], (text::Vec2{0, 2}));
    EXPECT_EQ(o[3], (text::Vec2{0, -2}));
}

// Both totals cover all four copies: records is four times the drawable glyphs, and runs is four
// times the runs of one copy. For pages 0, 0, 1, 0, 0 that is 5 × 4 = 20 records and 3 × 4 = 12
// runs.
struct CopiesCase {
    const char* name;
    std::vector<std::uint32_t> pages;  // atlas page of each glyph
    std::size_t records, runs;
    std::vector<std::uint32_t> run_lengths;  // of the first copy
};

// Pages 0 and 1 are on the GPU; page 2 is known but not uploaded; page 7
// does not exist.
TEST(AppendOutlineCopies, FourCopiesSplitIntoRunsByAtlasPage) {
    const std::vector<ImageId> pages{ImageId{11}, ImageId{12}, ImageId{}};
    // A glyph that can't be drawn is left out without ending the run: pages 0, 0, 2, 0, 0 leave
    // glyphs 0, 1, 3 and 4 in one run of four records. A new copy does start a new run even on the
    // same page, since a run has a single offset; that is why one page still gives four runs.
    const CopiesCase cases[] = {
        {"one page", {0, 0, 0, 0, 0}, 20, 4, {5}},
        {"third glyph elsewhere", {0, 0, 1, 0, 0}, 20, 12, {2, 1, 2}},
        {"alternating", {0, 1, 0, 1}, 16, 16, {1, 1, 1, 1}},
        {"glyph not uploaded inside a run", {0, 0, 2, 0, 0}, 16, 4, {4}},
        {"glyph of no page inside a run", {0, 7, 0}, 8, 4, {2}},
        {"last glyph without atlas data", {0, 0, 1, 1, 2}, 16, 8, {2, 2}},
        {"first glyph without atlas data", {7, 1, 1}, 8, 4, {2}},
        {"no drawable glyph", {2, 7}, 0, 0, {}},
        {"no glyph", {}, 0, 0, {}},
    };
    for (const CopiesCase& c : cases) {
        SCOPED_TRACE(c.name);
        text::TextLayout layout;
        for (std::uint32_t p : c.pages) layout.glyphs.emplace_back().atlas_page = p;
        OutlineCopies out;
        append_outline_copies(layout, pages, 1, out);
        EXPECT_EQ(out.glyphs.size(), c.records);
        // This has to stop the test on a mismatch, because the loop over the first copy's runs
        // indexes out.runs by the expected count.
        ASSERT_EQ(out.runs.size(), c.runs);
        // The runs tile the records in order, each on one page.
        std::uint32_t next = 0;
        // The variable next carries the end of the previous run. Pages 0, 0, 1, 0, 0 give runs
        // 0–2, 2–3 and 3–5, then 5–7 for the second copy; a gap or an overlap shows up as a wrong
        // first.
        for (const OutlineRun& run : out.runs) {
            EXPECT_EQ(run.first, next);
            EXPECT_LT(run.first, run.end);
            // The index goes through two tables: a record holds a glyph's index in the layout, and
            // that glyph's atlas page picks the image. The run's image must be the same for each
            // of its records.
            for (std::uint32_t i = run.first; i < run.end; ++i)
                EXPECT_EQ(pages[layout.glyphs[out.glyphs[i]].atlas_page], run.image);
            next = run.end;
        }
        // Without this, records left over after the last run would go unnoticed. With no drawable
        // glyph the loop does not run and this compares 0 with 0.
        EXPECT_EQ(next, out.glyphs.size());
        // Each row's run_lengths must have exactly runs / 4 entries, as they are indexed up to
        // that count. For 12 runs that is 3, matching the lengths 2, 1, 2.
        const std::size_t per_copy = c.runs / 4;
        for (std::size_t r = 0; r < per_copy; ++r)
            EXPECT_EQ(out.runs[r].end - out.runs[r].first, c.run_lengths[r]) << "run " << r;
    }
}

TEST(AppendOutlineCopies, EachCopyHoldsEveryGlyphInLayoutOrderWithItsShift) {
    const std::vector<ImageId> pages{ImageId{5}, ImageId{6}};
    text::TextLayout layout;
    for (std::uint32_t p : {0u, 0u, 1u}) layout.glyphs.emplace_back().atlas_page = p;
    OutlineCopies out;
    out.glyphs = {99};  // appended after what is already there
    // This earlier run uses the same image as the first new one, so wrongly extending it instead
    // of starting a new run would change the count. Three glyphs on two pages add 12 records and 8
    // runs to the one of each already here, giving 13 and 9.
    out.runs = {OutlineRun{{}, ImageId{5}, 0, 1}};
    append_outline_copies(layout, pages, 3, out);
    ASSERT_EQ(out.glyphs.size(), 13u);
    ASSERT_EQ(out.runs.size(), 9u);
    EXPECT_EQ(out.runs[1].first, 1u) << "the first run starts where the list stood";
    const auto offsets = outline_offsets(3);
    for (std::size_t copy = 0; copy < 4; ++copy) {
        // The leading 1 skips the entry that was there before. Copy 2, for instance, has its
        // records at 7 to 9 and its two runs at 5 and 6.
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(out.glyphs[1 + copy * 3 + i], i);
        EXPECT_EQ(out.runs[1 + copy * 2].offset, offsets[copy]);
        EXPECT_EQ(out.runs[2 + copy * 2].offset, offsets[copy]);
    }
}

TEST(AppendOutlineCopies, NothingForAWidthThatIsNotPositive) {
    const std::vector<ImageId> pages{ImageId{5}};
    text::TextLayout layout;
    // The glyphs are there so that an empty result can't be put down to an empty layout.
    layout.glyphs.resize(3);
    for (float w : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        OutlineCopies out;
        append_outline_copies(layout, pages, w, out);
        EXPECT_TRUE(out.glyphs.empty());
        EXPECT_TRUE(out.runs.empty());
    }
}

// ---- extracted quads -----------------------------------------------------

const render::Color kRed = render::Color::linear(1, 0, 0, 1);
// This equals the colour of a default TextOutline, and kRed equals the colour the fixtures give
// their texts. The tests tell outline from text by exact colour, so the two must stay different.
const render::Color kBlack = render::Color::linear(0, 0, 0, 1);

// Quads without an image are left out and the drawing order is kept, which the tests rely on when
// they index the result. The items are copied, so the list does not change with a later update.
std::vector<render::SpriteItem> glyph_sprites(const render::CameraDraw& view) {
    std::vector<render::SpriteItem> out;
    for (const auto& s : view.sprites)
        if (s.image) out.push_back(s);
    return out;
}

// An interface of 200 × 100 logical pixels at scale factor `scale`, shown
// by a camera whose 200 × 100 units cover it: logical pixel (x, y) is world
// (x − 100, 50 − y).
class UiOutlineTest : public testing::Test {
protected:
    // The plugins go in first, because add_pages writes into resources that must already exist.
    // scale_ is set here for spawn_text, which uses it to size its layouts, so texts are spawned
    // only after this.
    void init(float scale) {
        scale_ = scale;
        add_plugins(app);
        app.insert_resource(ui::UiViewport{{200, 100}, scale});
        add_pages(app, 2);
        render::OrthographicProjection p;
        p.width = 200;
        p.height = 100;
        camera = world().spawn(render::Camera2d{}, p, ui::UiCamera{});
    }
    void SetUp() override { init(1); }
    World& world() { return app.world(); }

    // A text node at (20, 30) whose layout holds `glyphs`.
    Entity spawn_text(const std::vector<GlyphSpec>& glyphs, TextOutline outline = {}, float alpha = 1) {
        // Glyph boxes are in physical pixels and stay the same at each scale. Only the block's
        // size is multiplied, so that synthetic_layout's division gives back 30 × 10 logical
        // pixels. The text's font never loads, which keeps the engine from replacing the layout.
        return world().spawn(ui::UiText{}, absolute_box(20, 30, 40, 10), unlaid_text(world(), text::Color{1, 0, 0, alpha}),
                             synthetic_layout(glyphs, scale_, {30 * scale_, 10 * scale_}), outline);
    }
    const render::CameraDraw& view() {
        const render::CameraDraw* v = world().resource<render::ExtractedFrame>()->view_of(camera);
        // view_of gives null when the camera drew nothing. Throwing makes that a failure of the
        // running test instead of a null dereference, and also means that outlines() can't report
        // 0 merely because no view exists.
        if (!v) throw std::runtime_error("the camera drew nothing");
        return *v;
    }
    std::size_t outlines(render::Color color = kBlack) {
        std::size_t n = 0;
        // Each match adds 1, as the bool converts to a number. The colour must match exactly, so
        // an outline dimmed by its text's alpha needs its expected colour passed in.
        for (const auto& s : view().sprites) n += is_outline(s, color);
        return n;
    }

    App app;
    Entity camera;
    float scale_ = 1;
};

TEST_F(UiOutlineTest, FiveGlyphsOnOnePageGetTwentyQuadsUnderTheTextAtItsDepth) {
    spawn_text(five_glyphs());
    app.update();
    const auto sprites = glyph_sprites(view());
    ASSERT_EQ(sprites.size(), 25u);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(sprites[i].color, kBlack) << i;
    for (std::size_t i = 20; i < 25; ++i) EXPECT_EQ(sprites[i].color, kRed) << "the text comes after its outline";
    // With equal depths, the place in the list is what puts the outline under the text, so the
    // order checked above matters as much as the depth.
    for (const auto& s : sprites) EXPECT_EQ(s.z, sprites[20].z) << "outline and text share the text's depth";
    // Each copy is the text shifted by one pixel: right, left, down, up
    // (world y points up).
    const text::Vec2 shifts[] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    for (std::size_t copy = 0; copy < 4; ++copy)
        for (std::size_t g = 0; g < 5; ++g) {
            // Quads are grouped by copy and then by glyph: glyph 3 of copy 2 is sprite 13, and its
            // text quad is sprite 23. Only the position may differ between the two.
            const auto& o = sprites[copy * 5 + g];
            const auto& t = sprites[20 + g];
            EXPECT_NEAR(o.transform.tx - t.transform.tx, shifts[copy].x, 1e-4f) << copy << "/" << g;
            EXPECT_NEAR(o.transform.ty - t.transform.ty, shifts[copy].y, 1e-4f) << copy << "/" << g;
            EXPECT_EQ(o.custom_size, t.custom_size);
            EXPECT_EQ(o.rect, t.rect);
            EXPECT_EQ(o.image, t.image);
        }
}

TEST_F(UiOutlineTest, QuadsFollowTheAtlasPageOfTheirGlyph) {
    spawn_text(five_glyphs(1));
    app.update();
    const auto sprites = glyph_sprites(view());
    ASSERT_EQ(sprites.size(), 25u);
    // Within a copy, quads 0, 1 and 3 are on the first page and quad 2 on the second. In copy 1
    // those are sprites 5, 6, 8 and 7, and sprite 7 must use the same image as sprite 22, the
    // text's own third glyph.
    for (std::size_t copy = 0; copy < 4; ++copy) {
        EXPECT_EQ(sprites[copy * 5].image, sprites[copy * 5 + 1].image);
        EXPECT_NE(sprites[copy * 5 + 1].image, sprites[copy * 5 + 2].image);
        EXPECT_EQ(sprites[copy * 5 + 2].image, sprites[22].image);
        EXPECT_EQ(sprites[copy * 5 + 3].image, sprites[copy * 5].image);
    }
}

TEST_F(UiOutlineTest, OutlineAlphaIsTheTextAlphaTimesItsOwn) {
    spawn_text(five_glyphs(), TextOutline{1, render::Color::linear(0, 0, 0, 0.8f)}, 0.5f);
    app.update();
    std::size_t n = 0;
    // The text is red and the outline has no red, so this test picks out the outline quads
    // whatever their alpha is, leaving the alpha free to be checked.
    for (const auto& s : glyph_sprites(view()))
        if (s.color.r == 0) {
            EXPECT_FLOAT_EQ(s.color.a, 0.4f);
            ++n;
        }
    EXPECT_EQ(n, 20u);
}

TEST_F(UiOutlineTest, NoOutlineForHiddenEmptyOrUnoutlinedNodes) {
    struct Case {
        const char* name;
        void (*change)(World&, Entity);
    };
    const Case cases[] = {
        {"collapsed width", [](World& w, Entity e) { w.get_mut<ui::Node>(e)->edit().width = ui::Val::px(0); }},
        {"collapsed height", [](World& w, Entity e) { w.get_mut<ui::Node>(e)->edit().height = ui::Val::px(0); }},
        {"display none", [](World& w, Entity e) { w.get_mut<ui::Node>(e)->edit().display = ui::Display::None; }},
        {"width rounding to zero", [](World& w, Entity e) { w.get_mut<TextOutline>(e)->edit().width = 0.3f; }},
        {"negative width", [](World& w, Entity e) { w.get_mut<TextOutline>(e)->edit().width = -2; }},
        {"outline removed", [](World& w, Entity e) { w.remove<TextOutline>(e); }},
        {"no glyphs", [](World& w, Entity e) { w.get_mut<text::TextLayoutInfo>(e)->edit().layout.glyphs.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity e = spawn_text(five_glyphs());
        app.update();
        // The outline must be seen before the change, or a count of 0 afterwards would prove
        // nothing. Each case despawns its text at the end so that the next one starts again from
        // 20.
        ASSERT_EQ(outlines(), 20u);
        c.change(world(), e);
        world().mark_changed<ui::Node>(e);
        app.update();
        EXPECT_EQ(outlines(), 0u);
        world().despawn(e);
    }
}

TEST_F(UiOutlineTest, OnlyTextsAreOutlinedAndMakingOneATextIsAllItTakes) {
    // A node with an outline but no text has no glyphs to copy and must add nothing.
    world().spawn(absolute_box(0, 0, 40, 10), TextOutline{});
    // Laid out and placed, but neither interface nor world text: nothing
    // draws it.
    Entity loose = world().spawn(unlaid_text(world(), text::Color{1, 0, 0, 1}),
                                 synthetic_layout(five_glyphs(), 1, {30, 10}), text::anchors::center,
                                 text::TextBounds{}, TextOutline{}, Transform{});
    app.update();
    EXPECT_EQ(outlines(), 0u);
    world().insert(loose, text::Text2d{});
    app.update();
    // World text: its five glyph quads carry the rim.
    std::size_t rimmed = 0;
    for (const auto& s : view().sprites) rimmed += s.image && s.outline != 0;
    EXPECT_EQ(rimmed, 5u) << "the outline follows from the next frame on";
}

TEST_F(UiOutlineTest, NothingIsPushedWithoutADrawingInterfaceCamera) {
    spawn_text(five_glyphs());
    world().get_mut<render::Camera2d>(camera)->edit().active = false;
    app.update();
    // The frame is asked directly because view() throws when the camera has no view, which is the
    // expected state here.
    EXPECT_EQ(world().resource<render::ExtractedFrame>()->view_of(camera), nullptr);
    // A camera that is not an interface camera draws no interface text.
    world().get_mut<render::Camera2d>(camera)->edit().active = true;
    world().remove<ui::UiCamera>(camera);
    app.update();
    EXPECT_EQ(outlines(), 0u);
}

TEST_F(UiOutlineTest, QuadsAreCutToTheNodesClip) {
    ui::Node clip = absolute_box(10, 10, 25, 50);  // its right edge, x = 35, runs through the text
    clip.overflow = ui::Overflow::both(ui::OverflowAxis::Clip);
    Entity parent = world().spawn(clip);
    Entity e = world().spawn(ui::UiText{}, absolute_box(10, 20, 40, 10), unlaid_text(world(), text::Color{1, 0, 0, 1}),
                             synthetic_layout(five_glyphs(), 1, {30, 10}), TextOutline{});
    add_child(world(), parent, e);
    app.update();
    const std::size_t n = outlines();
    // Both limits are needed: some quads must survive the clip and some must be dropped. Either
    // one alone would also hold if everything or nothing were cut.
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, 20u) << "copies wholly outside the clip are dropped";
    for (const auto& s : view().sprites) {
        if (!is_outline(s, kBlack)) continue;
        // Adding 100 turns world x into logical x, and half the width gives the right edge. A quad
        // 4 wide centred at world x = −67 ends at 33 + 2 = 35, just on the clip.
        EXPECT_LE(s.transform.tx + 100 + s.custom_size->x / 2, 35 + 1e-3f);
    }
}

// A text field wider than its box shows its line scrolled and cut to its
// content box; the outline goes with the text it outlines.
TEST_F(UiOutlineTest, AScrolledFieldsOutlineFollowsItsTextInsideTheBox) {
    // This test needs a font that loads, since the line has to be laid out for real to overflow
    // its box; a synthetic layout would not scroll.
    const text::FontHandle font = add_font(app);
    ui::TextInputStyle style;
    style.text_color = kRed;
    ui::TextInputField typed;
    typed.text = "abcdefghijklmnopqrstuvwxyz0123456789";
    typed.caret = typed.text.size();
    Entity field = world().spawn(absolute_box(10, 10, 100, 20), typed, style, ui::UiText{},
                                 text::Text::single("", font, 16), TextOutline{});
    world().resource_mut<ui::InputFocus>()->edit().entity = field;
    for (int i = 0; i < 3; ++i) app.update();
    // If the line had not scrolled, the checks below could pass without testing the scrolled case.
    ASSERT_GT(world().get<ui::TextInputCaret>(field)->scroll_x, 0.0f) << "the line is scrolled";

    // Logical pixels of the interface: x0, x1 of a quad.
    const auto span = [](const render::SpriteItem& s) {
        const float cx = s.transform.tx + 100;
        return std::pair{cx - s.custom_size->x / 2, cx + s.custom_size->x / 2};
    };
    std::vector<render::SpriteItem> text, outline;
    for (const auto& s : glyph_sprites(view())) (s.color == kRed ? text : outline).push_back(s);
    ASSERT_GT(text.size(), 5u);
    ASSERT_FALSE(outline.empty());
    for (const auto& o : outline) {
        const auto [x0, x1] = span(o);
        EXPECT_GE(x0, 10 - 1e-3f) << "cut to the content box";
        EXPECT_LE(x1, 110 + 1e-3f) << "cut to the content box";
    }
    // A glyph well inside the box has its right-shifted copy one pixel right.
    std::size_t matched = 0, inside = 0;
    for (const auto& t : text) {
        const auto [x0, x1] = span(t);
        // The margin of two pixels keeps the shifted copy whole: a glyph from 12 to 108 at most
        // has copies from 11 to 109, inside the box at 10 to 110. Nearer the edge the copy may be
        // cut, and its size and rect would no longer match.
        if (x0 < 12 || x1 > 108) continue;
        ++inside;
        for (const auto& o : outline)
            if (o.rect == t.rect && o.custom_size == t.custom_size &&
                std::abs(o.transform.tx - t.transform.tx - 1) < 1e-3f &&
                std::abs(o.transform.ty - t.transform.ty) < 1e-3f) {
                ++matched;
                // Stopping at the first match counts each glyph at most once, so that matched
                // equals inside only when each inner glyph has its copy.
                break;
            }
    }
    EXPECT_GT(inside, 3u);
    EXPECT_EQ(matched, inside);
}

class UiOutlineScaleTest : public UiOutlineTest, public testing::WithParamInterface<std::pair<float, float>> {
protected:
    // This replaces the base SetUp, so init runs once, with the scale of the parameter.
    void SetUp() override { init(GetParam().first); }
};

// The shift is whole physical pixels; one world unit here is one logical
// pixel, `scale` physical ones.
TEST_P(UiOutlineScaleTest, ShiftIsTheRoundedWidthInPhysicalPixels) {
    const auto [scale, pixels] = GetParam();
    spawn_text(five_glyphs());
    app.update();
    const auto sprites = glyph_sprites(view());
    ASSERT_EQ(sprites.size(), 25u);
    // Sprite 0 is the first glyph's right copy and sprite 15 its upper copy. At scale 1.5 the
    // width rounds to 2 physical pixels, a shift of 2 / 1.5 ≈ 1.33 units; at 1.25 it rounds to 1,
    // a shift of 0.8.
    EXPECT_NEAR(sprites[0].transform.tx - sprites[20].transform.tx, pixels / scale, 1e-4f);
    EXPECT_NEAR(sprites[15].transform.ty - sprites[20].transform.ty, pixels / scale, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Scales, UiOutlineScaleTest,
                         testing::Values(std::pair{1.0f, 1.0f}, std::pair{1.5f, 2.0f}, std::pair{2.0f, 2.0f},
                                         std::pair{1.25f, 1.0f}));

// A camera of 200 × 100 world units centred on the origin, world text on
// synthetic layouts.
class WorldOutlineTest : public testing::Test {
protected:
    void SetUp() override {
        add_plugins(app);
        add_pages(app, 2);
        render::OrthographicProjection p;
        p.width = 200;
        p.height = 100;
        camera = world().spawn(render::Camera2d{}, p, Transform{});
    }
    World& world() { return app.world(); }
    Entity spawn_text(text::TextLayoutInfo layout, text::Anchor anchor, Transform at = {}, TextOutline outline = {}) {
        return world().spawn(text::Text2d{}, unlaid_text(world(), text::Color{1, 0, 0, 1}), std::move(layout), anchor,
                             at, outline);
    }
    // Call this only after an update in which the camera drew, as the pointer is dereferenced
    // directly.
    const render::CameraDraw& view() { return *world().resource<render::ExtractedFrame>()->view_of(camera); }
    std::vector<render::SpriteItem> sprites() { return glyph_sprites(view()); }

    App app;
    Entity camera;
};

// The rim a glyph sprite carries; none when it has none.
std::optional<render::SpriteOutline> rim_of(const render::CameraDraw& view, const render::SpriteItem& s) {
    // References count from one, so 0 is free to mean no rim and n means entry n − 1. With two
    // rims, 1 and 2 are valid and 3 is reported as a failure.
    if (s.outline == 0) return std::nullopt;
    if (s.outline > view.outlines.size()) {
        ADD_FAILURE() << "outline reference " << s.outline << " past the view's " << view.outlines.size();
        return std::nullopt;
    }
    return view.outlines[s.outline - 1];
}

// The layout is 40 × 12 with one 4 × 6 glyph in its top-left corner: world
// text draws no copies, its one glyph quad carries the rim and sits where the
// glyph does.
TEST_F(WorldOutlineTest, TheGlyphItselfCarriesTheRimFromTheAnchoredTopLeft) {
    const auto layout = synthetic_layout({{0, 0, 4, 6}}, 1, {40, 12});
    struct Case {
        const char* name;
        text::Anchor anchor;
        text::TextBounds bounds;
        text::Vec2 top_left;
    };
    // Without bounds the anchor applies to the 40 × 12 block: centred in x and resting on its
    // bottom edge, its top-left is (−20, 12). With bounds it applies to the box instead, so a
    // centred 60 × 20 box starts at (−30, 10). In the first case the glyph's centre ends at (7 −
    // 20 + 2, 3 + 12 − 3) = (−11, 12).
    const Case cases[] = {
        {"anchor (0, -0.5), no bounds", {0, -0.5f}, {}, {-20, 12}},
        {"top-left anchor", text::anchors::top_left, {}, {0, 0}},
        {"centre, bounded box", text::anchors::center, {60.0f, 20.0f}, {-30, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entity e = spawn_text(layout, c.anchor, Transform::from_xyz(7, 3, 0));
        world().get_mut<text::TextBounds>(e)->edit() = c.bounds;
        app.update();
        const auto all = sprites();
        ASSERT_EQ(all.size(), 1u);
        // The glyph's centre lies (2, -3) from the block's top-left corner.
        EXPECT_NEAR(all[0].transform.tx, 7 + c.top_left.x + 2, 1e-4f);
        EXPECT_NEAR(all[0].transform.ty, 3 + c.top_left.y - 3, 1e-4f);
        EXPECT_EQ(all[0].color, kRed);
        const auto rim = rim_of(view(), all[0]);
        ASSERT_TRUE(rim);
        EXPECT_EQ(*rim, (render::SpriteOutline{1, kBlack}));
        world().despawn(e);
    }
}

// The rim is whole physical pixels, which are the glyph's own atlas texels:
// the shader scales and turns it with the glyph's quad.
TEST_F(WorldOutlineTest, RimIsTheRoundedWidthInTheGlyphsTexels) {
    struct Case {
        float width, scale_factor;
        std::optional<float> texels;
    };
    // The width is not divided by the scale factor again: 1 at 1.5 stays 2 texels, whereas
    // interface copies shift by 2 / 1.5 units. An empty optional means the glyph is drawn without
    // a rim.
    const Case cases[] = {
        {1, 1, 1}, {1, 1.5f, 2}, {2.5f, 1, 3}, {0.3f, 1, std::nullopt}, {-1, 1, std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.scale_factor);
        Entity e = spawn_text(synthetic_layout({{0, 0, 6, 6}}, c.scale_factor, {60, 18}), text::anchors::top_left,
                              Transform::from_xyz(10, 0, 0), TextOutline{c.width});
        app.update();
        const auto all = sprites();
        ASSERT_EQ(all.size(), 1u);
        const auto rim = rim_of(view(), all[0]);
        // After this line a rim is present only if a width is expected, so reading c.texels below
        // always finds a value.
        ASSERT_EQ(rim.has_value(), c.texels.has_value());
        if (rim) {
            EXPECT_EQ(rim->width, *c.texels);
        }
        world().despawn(e);
    }
}

// The renderer draws a rim in its colour's alpha times its glyph's: text
// alpha 0.5 and outline alpha 0.8 give a rim of alpha 0.4.
TEST_F(WorldOutlineTest, EveryGlyphOnEveryPageCarriesItsTextsOneRim) {
    Entity e = spawn_text(synthetic_layout(five_glyphs(1), 1, {30, 10}), text::anchors::center, {},
                          TextOutline{1, render::Color::linear(0, 0, 1, 0.8f)});
    world().get_mut<text::Text>(e)->edit().sections[0].color.a = 0.5f;
    spawn_text(synthetic_layout(five_glyphs(), 1, {30, 10}), text::anchors::center, {},
               TextOutline{1, render::Color::linear(0, 0, 1, 0.8f)});
    app.update();
    const auto all = sprites();
    ASSERT_EQ(all.size(), 10u);
    EXPECT_NE(all[1].image, all[2].image);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto rim = rim_of(view(), all[i]);
        ASSERT_TRUE(rim);
        EXPECT_EQ(all[i].outline, all[0].outline) << "the glyphs share their text's rim";
        EXPECT_EQ(rim->width, 1.0f);
        EXPECT_EQ(rim->color, render::Color::linear(0, 0, 1, 0.8f));
        // Exact equality works because multiplying by 0.5 only changes a float's exponent, so 0.8f
        // halved is exactly 0.4f. The rim's own colour keeps 0.8, as checked above; the text's
        // alpha stays on the glyph.
        EXPECT_EQ(all[i].color.a * rim->color.a, 0.4f);
    }
    for (std::size_t i = 5; i < 10; ++i) EXPECT_EQ(all[i].outline, all[5].outline);
    EXPECT_NE(all[0].outline, all[5].outline) << "two texts with equal outlines still have a rim each";
    EXPECT_EQ(view().outlines.size(), 2u);
}

// Spans in turn (a, b, a, b, out of range): each glyph takes its own span's
// colour, the laid-out colour past the spans, and so its own span's alpha
// for the text's one rim.
TEST_F(WorldOutlineTest, EachGlyphTakesItsOwnSpansColourUnderOneRim) {
    auto layout = synthetic_layout(five_glyphs(), 1, {30, 10});
    const std::uint32_t spans[] = {0, 1, 0, 1, 7};
    for (std::size_t i = 0; i < 5; ++i) {
        layout.layout.glyphs[i].section = spans[i];
        // Each glyph gets this green, not just the last, so the first four also show that a valid
        // span wins over the laid-out colour.
        layout.layout.glyphs[i].color = text::Color{0, 1, 0, 0.25f};
    }
    Entity e = spawn_text(layout, text::anchors::center, {}, TextOutline{1, render::Color::linear(0, 0, 1, 1)});
    {
        auto t = world().get_mut<text::Text>(e);
        t->edit().sections[0].color = text::Color{1, 0, 0, 0.5f};
        // Copying the first span keeps its font and other values, and the next line changes only
        // the colour. The list now has two spans, which makes index 7 the only one out of range.
        t->edit().sections.push_back(t->get().sections[0]);
        t->edit().sections[1].color = text::Color{1, 1, 1, 1};
    }
    app.update();
    const auto all = sprites();
    ASSERT_EQ(all.size(), 5u);
    const float alpha[] = {0.5f, 1, 0.5f, 1, 0.25f};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].color.a, alpha[i]);
        const auto rim = rim_of(view(), all[i]);
        ASSERT_TRUE(rim);
        EXPECT_EQ(*rim, (render::SpriteOutline{1, render::Color::linear(0, 0, 1, 1)}));
        EXPECT_EQ(all[i].outline, all[0].outline);
    }
    EXPECT_EQ(all[4].color.g, 1.0f) << "past the spans, the colour laid out";
}

TEST_F(WorldOutlineTest, NoRimForHiddenTextOrTextOnAnotherLayer) {
    Entity e = spawn_text(synthetic_layout(five_glyphs(), 1, {30, 10}), text::anchors::center);
    app.update();
    ASSERT_EQ(sprites().size(), 5u);
    world().get_mut<Visibility>(e)->edit() = Visibility::Hidden;
    world().mark_changed<Visibility>(e);
    app.update();
    EXPECT_EQ(sprites().size(), 0u);
    // Visibility is restored before the layer is added, so that the second count of 0 comes from
    // the layer alone.
    world().get_mut<Visibility>(e)->edit() = Visibility::Inherited;
    world().mark_changed<Visibility>(e);
    world().insert(e, render::RenderLayers::layer(2));
    app.update();
    EXPECT_EQ(sprites().size(), 0u);
    world().remove<render::RenderLayers>(e);
    app.update();
    ASSERT_EQ(sprites().size(), 5u);
    for (const auto& s : sprites()) EXPECT_NE(s.outline, 0u);
    world().remove<TextOutline>(e);
    app.update();
    ASSERT_EQ(sprites().size(), 5u);
    for (const auto& s : sprites()) EXPECT_EQ(s.outline, 0u) << "removing the outline is all it takes";
    // The list of rims holds nothing from earlier frames once no drawn text has an outline.
    EXPECT_TRUE(view().outlines.empty());
}

}  // namespace
}  // namespace text_outline_test
