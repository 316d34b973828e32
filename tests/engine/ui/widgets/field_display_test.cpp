// A focused text field shown as interface text, headless: where its caret
// and selection go, and how they are handed to the interface camera.
#include "engine/asset/plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/text/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine::ui {
namespace {

using render::Color;

const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

// A 400 × 300 window at scale factor 1 and a camera showing a 400 × 300
// area centred on the origin: logical pixel (x, y) is world (x − 200, 150 − y).
// The field's content box starts at (10, 10).
struct FieldDisplay : ::testing::Test {
    FieldDisplay() {
        app.add_plugin(asset::AssetPlugin{kAssets});
        app.add_plugin(TransformPlugin{});
        app.add_plugin(render::RenderPlugin{});
        app.add_plugin(text::TextPlugin{});
        app.add_plugin(UiPlugin{});
        app.add_plugin(UiRenderPlugin{});
        app.insert_resource(UiViewport{{400, 300}, 1.0f});
        render::OrthographicProjection p;
        p.width = 400;
        p.height = 300;
        camera = w().spawn(render::Camera2d{}, p, UiCamera{});
        auto loaded = text::Font::from_file(kAssets / "fonts/Verdana.ttf");
        if (!loaded) ADD_FAILURE() << loaded.error << " (run scripts/prepare-assets.sh)";
        const auto font = w().resource_mut<asset::Assets<asset::FontAsset>>()->edit().add(asset::FontAsset{loaded.font});
        Node n;
        n.position_type = PositionType::Absolute;
        n.left = n.top = Val::px(10);
        n.width = Val::px(200);
        n.height = Val::px(20);
        TextInputStyle style;
        style.caret_color = Color::linear(1, 0, 0);
        style.selection_color = Color::linear(0, 0, 1, 0.5f);
        field = w().spawn(n, TextInputField{}, style, UiText{}, text::Text::single("", font, 16));
        w().resource_mut<InputFocus>()->edit().entity = field;
    }
    World& w() { return app.world(); }
    TextInputField& f() { return w().get_mut<TextInputField>(field)->edit(); }
    const TextInputCaret& caret() { return *w().get<TextInputCaret>(field); }
    // The caret's x with the text `text` and the caret at its end.
    float caret_after(const std::string& text) {
        f().text = text;
        f().caret = text.size();
        f().anchor.reset();
        app.update();
        return caret().caret_x;
    }
    std::optional<render::SpriteItem> drawn(Color c) {
        for (const auto& s : w().resource<render::ExtractedFrame>()->view_of(camera)->sprites)
            if (s.color == c) return s;
        return std::nullopt;
    }
    App app;
    Entity camera;
    Entity field;
};

TEST_F(FieldDisplay, CaretMovesWithTheTextTrailingSpacesIncluded) {
    const float a = caret_after("ab");
    const float space = caret_after("ab ");
    const float all = caret_after("ab cd");
    EXPECT_GT(a, 5.0f);  // two 16 px letters
    EXPECT_GT(space, a + 2.0f);
    EXPECT_GT(all, space + 5.0f);
    EXPECT_EQ(caret_after(""), 0.0f);
}

TEST_F(FieldDisplay, SelectionUnderTheTextAndCaretOverItInTheStylesColours) {
    const float end = caret_after("hello");
    f().anchor = 0;  // "hello" selected, the caret at its end
    app.update();
    EXPECT_EQ(caret().selection_x0, 0.0f);
    EXPECT_EQ(caret().selection_x1, end);

    const auto selection = drawn(Color::linear(0, 0, 1, 0.5f));
    const auto mark = drawn(Color::linear(1, 0, 0));
    ASSERT_TRUE(selection && mark);
    EXPECT_NEAR(selection->custom_size->x, end, 1e-3f);
    EXPECT_NEAR(selection->custom_size->y, 20, 1e-3f);
    EXPECT_NEAR(selection->transform.tx, 10 + end / 2 - 200, 1e-3f);
    EXPECT_NEAR(mark->custom_size->x, 1, 1e-3f);
    EXPECT_NEAR(mark->transform.tx, std::round(10 + end) + 0.5f - 200, 1e-3f);
    EXPECT_NEAR(mark->transform.ty, 150 - 20, 1e-3f);
    EXPECT_LT(selection->z, mark->z);
    const auto& depths = w().resource<UiContentDepths>()->by_camera.at(camera);
    EXPECT_LT(selection->z, depths.at(field));
    EXPECT_GT(mark->z, depths.at(field));

    // Without the focus neither is drawn.
    w().resource_mut<InputFocus>()->edit().entity = Entity::null();
    app.update();
    EXPECT_FALSE(drawn(Color::linear(1, 0, 0)));
    EXPECT_FALSE(drawn(Color::linear(0, 0, 1, 0.5f)));
}

// Wider than the 200 px content box: about 330 px of 16 px letters.
const std::string kLong = "abcdefghijklmnopqrstuvwxyz0123456789";

// Every sprite drawn for the field (glyphs, selection, caret), in logical
// pixels of the window: x0, y0, x1, y1.
std::vector<std::array<float, 4>> field_sprites(World& world, Entity camera) {
    std::vector<std::array<float, 4>> out;
    for (const auto& s : world.resource<render::ExtractedFrame>()->view_of(camera)->sprites) {
        const float cx = s.transform.tx + 200, cy = 150 - s.transform.ty;
        out.push_back({cx - s.custom_size->x / 2, cy - s.custom_size->y / 2, cx + s.custom_size->x / 2,
                       cy + s.custom_size->y / 2});
    }
    return out;
}

TEST_F(FieldDisplay, TypingPastTheRightEdgeKeepsTheCaretInTheBoxAndCutsTheFirstGlyphs) {
    float scroll = 0;
    for (char ch : kLong) {
        insert_text(f(), std::string(1, ch));
        app.update();
        SCOPED_TRACE(f().text);
        EXPECT_GE(caret().caret_x, 0.0f);
        EXPECT_LE(caret().caret_x, 199.0f);  // the one-pixel caret stays whole inside
        EXPECT_GE(caret().scroll_x, scroll);
        scroll = caret().scroll_x;
    }
    // Shifted by the least amount: the caret sits at the right edge.
    EXPECT_GT(scroll, 100.0f);
    EXPECT_NEAR(caret().caret_x, 199.0f, 1e-3f);
    const float end = *ui_text_advance(w(), field, kLong.size()) /
                      w().get<text::TextLayoutInfo>(field)->layout.scale_factor;
    EXPECT_NEAR(scroll, end - 199.0f, 1e-3f);

    const auto sprites = field_sprites(w(), camera);
    const auto glyphs = std::count_if(sprites.begin(), sprites.end(), [](const auto& r) { return r[2] - r[0] > 1.5f; });
    EXPECT_LT(glyphs, static_cast<long>(kLong.size()));  // the first letters scrolled away
    EXPECT_GT(glyphs, 10);
    const float left = std::min_element(sprites.begin(), sprites.end(), [](const auto& a, const auto& b) {
                           return a[0] < b[0];
                       })->at(0);
    EXPECT_NEAR(left, 10.0f, 1e-3f);  // a glyph cut at the box's left edge
}

TEST_F(FieldDisplay, MovingTheCaretLeftScrollsBackOnlyOnceItReachesTheLeftEdge) {
    caret_after(kLong);
    const float start = caret().scroll_x;
    ASSERT_GT(start, 0.0f);
    move_caret(f(), -1, false);
    app.update();
    EXPECT_EQ(caret().scroll_x, start);  // still inside the box: nothing moves
    EXPECT_LT(caret().caret_x, 199.0f);
    float scroll = start;
    while (f().caret > 0) {
        move_caret(f(), -1, false);
        app.update();
        EXPECT_GE(caret().caret_x, 0.0f);
        EXPECT_LE(caret().caret_x, 199.0f);
        EXPECT_LE(caret().scroll_x, scroll);
        if (caret().scroll_x < scroll) {
            EXPECT_NEAR(caret().caret_x, 0.0f, 1e-3f);  // pinned to the left edge
        }
        scroll = caret().scroll_x;
    }
    EXPECT_EQ(caret().scroll_x, 0.0f);

    // Home straight from the end.
    caret_after(kLong);
    ASSERT_GT(caret().scroll_x, 0.0f);
    f().caret = 0;
    app.update();
    EXPECT_EQ(caret().scroll_x, 0.0f);
    EXPECT_EQ(caret().caret_x, 0.0f);
}

TEST_F(FieldDisplay, ShorterTextGivesTheScrollBack) {
    caret_after(kLong);
    const float start = caret().scroll_x;
    delete_backward(f());
    app.update();
    EXPECT_LT(caret().scroll_x, start);
    EXPECT_NEAR(caret().caret_x, 199.0f, 1e-3f);

    // Deleting after the caret: no room is left empty past the text's end.
    for (int i = 0; i < 10; ++i) move_caret(f(), -1, false);
    app.update();
    const float before = caret().scroll_x;
    for (int i = 0; i < 5; ++i) delete_forward(f());
    app.update();
    EXPECT_LT(caret().scroll_x, before);
    const float end = *ui_text_advance(w(), field, f().text.size()) /
                      w().get<text::TextLayoutInfo>(field)->layout.scale_factor;
    EXPECT_NEAR(caret().scroll_x, std::max(0.0f, end - 199.0f), 1e-3f);

    // Emptied, the placeholder shows from the left edge.
    f().text.clear();
    f().caret = 0;
    app.update();
    EXPECT_EQ(caret().scroll_x, 0.0f);

    // A field without the focus gives its scroll back too.
    caret_after(kLong);
    ASSERT_GT(caret().scroll_x, 0.0f);
    w().resource_mut<InputFocus>()->edit().entity = Entity::null();
    f().text = "short";
    f().caret = 0;
    app.update();
    EXPECT_EQ(caret().scroll_x, 0.0f);
}

TEST_F(FieldDisplay, ScrolledTextSelectionAndCaretStayInsideTheContentBox) {
    // Nothing of the field spills over a neighbour beside or below it.
    caret_after(kLong);
    f().anchor = 0;  // all selected, most of it scrolled out of view
    app.update();
    const auto selection = drawn(Color::linear(0, 0, 1, 0.5f));
    ASSERT_TRUE(selection);
    // From the box's left edge (where the text is cut) to the text's end at
    // the caret: not the whole text's width.
    EXPECT_NEAR(selection->custom_size->x, 199, 1e-3f);
    EXPECT_NEAR(selection->transform.tx, 10 + 199.0f / 2 - 200, 1e-3f);
    const auto sprites = field_sprites(w(), camera);
    ASSERT_FALSE(sprites.empty());
    for (const auto& r : sprites) {
        EXPECT_GE(r[0], 10.0f - 1e-3f);
        EXPECT_LE(r[2], 210.0f + 1e-3f);
        EXPECT_GE(r[1], 10.0f - 1e-3f);
        EXPECT_LE(r[3], 30.0f + 1e-3f);
    }
    // The field's text stays one line: it scrolls rather than wraps.
    EXPECT_EQ(w().get<text::TextLayoutInfo>(field)->layout.lines.size(), 1u);
}

}  // namespace
}  // namespace engine::ui
