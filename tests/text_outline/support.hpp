#pragma once
// Shared pieces of the outline tests: the engine's drawing plugins with the
// outline plugin, and synthetic laid-out texts on hand-made atlas pages.
#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/plugin.hpp"
#include "engine/text/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/plugin.hpp"
#include "text_outline/component.hpp"
#include "text_outline/extract.hpp"
#include "text_outline/plugin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace text_outline_test {

using namespace engine;
using text_outline::component::TextOutline;

inline const std::filesystem::path kAssetRoot = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

// Transforms, assets, rendering, text and the interface, then the outlines,
// as the program adds them.
inline void add_plugins(App& app) {
    app.add_plugin(asset::AssetPlugin{kAssetRoot});
    app.add_plugin(TransformPlugin{});
    app.add_plugin(render::RenderPlugin{});
    app.add_plugin(text::TextPlugin{});
    app.add_plugin(ui::UiPlugin{});
    app.add_plugin(ui::UiRenderPlugin{});
    app.add_plugin(text_outline::TextOutlinePlugin{});
}

// The font of the asset folder (scripts/prepare-assets.sh puts it there),
// added directly so that no load is waited for.
inline text::FontHandle add_font(App& app, const char* path = "fonts/Verdana.ttf") {
    auto loaded = text::Font::from_file(kAssetRoot / path);
    if (!loaded) ADD_FAILURE() << loaded.error << " (run scripts/prepare-assets.sh)";
    return app.world().resource_mut<asset::Assets<asset::FontAsset>>()->edit().add(asset::FontAsset{loaded.font});
}

// Makes `count` atlas pages of the shared glyph cache's page list: images
// that only a synthetic layout refers to.
inline void add_pages(App& app, int count) {
    auto& images = app.world().resource_mut<asset::Assets<render::Image>>()->edit();
    auto& glyphs = app.world().resource_mut<text::TextGlyphs>()->edit();
    for (int i = 0; i < count; ++i) glyphs.pages.push_back(images.add(render::Image(8, 8)));
}

// One glyph of a synthetic layout: its top-left corner and size (physical
// pixels) and its atlas page.
struct GlyphSpec {
    float x, y, width, height;
    std::uint32_t page = 0;
};

inline text::TextLayoutInfo synthetic_layout(const std::vector<GlyphSpec>& glyphs, float scale_factor,
                                             text::Vec2 physical_size) {
    text::TextLayoutInfo info;
    info.generation = 1;
    info.layout.scale_factor = scale_factor;
    info.layout.physical_size = physical_size;
    info.layout.size = {physical_size.x / scale_factor, physical_size.y / scale_factor};
    std::uint32_t at = 0;
    for (const GlyphSpec& s : glyphs) {
        text::PositionedGlyph g;
        g.position = {s.x + s.width / 2, s.y + s.height / 2};
        g.size = {s.width, s.height};
        g.atlas_page = s.page;
        g.atlas_rect = {at, 0, static_cast<std::uint32_t>(s.width), static_cast<std::uint32_t>(s.height)};
        at += 1;
        info.layout.glyphs.push_back(g);
    }
    return info;
}

// Five 4 × 6 glyphs in a row, 5 pixels apart, the third on `third_page`.
inline std::vector<GlyphSpec> five_glyphs(std::uint32_t third_page = 0) {
    std::vector<GlyphSpec> out;
    for (int i = 0; i < 5; ++i) out.push_back({5.0f * i, 2, 4, 6, i == 2 ? third_page : 0u});
    return out;
}

// A text that is never laid out by the engine, so that the synthetic layout
// beside it stays: its font has an id but never loads (a span with no font
// would use the built-in default font).
inline text::Text unlaid_text(World& world, text::Color color = {}) {
    text::FontHandle never_loaded = world.resource_mut<asset::Assets<asset::FontAsset>>()->edit().reserve();
    return text::Text::single("abcde", std::move(never_loaded), 12, color);
}

inline bool is_outline(const render::SpriteItem& s, const render::Color& outline) {
    return s.image && s.color == outline;
}

}  // namespace text_outline_test
