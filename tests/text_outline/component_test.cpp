// The outline component and what the plugin registers with and without
// rendering.
#include "support.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace text_outline_test {
namespace {

TEST(TextOutlineComponent, DefaultsToOneLogicalPixelOfOpaqueBlack) {
    const TextOutline outline;
    EXPECT_EQ(outline.width, 1.0f);
    EXPECT_EQ(outline.color, render::Color::linear(0, 0, 0, 1));
}

TEST(TextOutlineComponent, DebugFormNamesTheTypeAndItsFields) {
    EXPECT_EQ(fmt::format("{}", TextOutline{}), "TextOutline { width: 1, color: linear(0, 0, 0, 1) }");
    EXPECT_EQ(fmt::format("{}", TextOutline{2.5f, render::Color::linear(1, 0.5f, 0, 0.25f)}),
              "TextOutline { width: 2.5, color: linear(1, 0.5, 0, 0.25) }");
}

bool registered(World& world) {
    const ComponentInfo* info = world.component_info(engine::detail::type_seq<TextOutline>());
    return info && info->name.find("TextOutline") != std::string::npos;
}

TEST(TextOutlinePlugin, WithoutRenderingOnlyTheComponentIsRegistered) {
    App app;
    app.add_plugin(TransformPlugin{});
    app.add_plugin(text_outline::TextOutlinePlugin{});
    EXPECT_TRUE(registered(app.world()));
    EXPECT_EQ(app.schedule(Extract).size(), 0u);
    // Outlined text in such an app is just data.
    Entity e = app.world().spawn(TextOutline{3.0f}, Transform{});
    app.update();
    EXPECT_EQ(app.world().get<TextOutline>(e)->width, 3.0f);
}

TEST(TextOutlinePlugin, WithRenderingAddsTheInterfaceStepOnly) {
    App app;
    add_plugins(app);
    EXPECT_TRUE(registered(app.world()));
    Schedule& extract = app.schedule(Extract);
    extract.build();
    const std::vector<std::string> order = extract.order();
    const auto has = [&](const std::string& name) { return std::find(order.begin(), order.end(), name) != order.end(); };
    EXPECT_TRUE(has("text_outline::extract::extract_ui_text_outlines"));
    // World text is outlined by the engine's own glyph quads.
    EXPECT_FALSE(has("text_outline::extract::extract_text2d_outlines"));
    EXPECT_TRUE(has("engine::text::extract_text2d"));
    // The interface steps are unnamed; their order is shown by the drawing
    // tests (outline quads come before the glyphs of their text).
}

}  // namespace
}  // namespace text_outline_test
