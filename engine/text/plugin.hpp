#pragma once
// The text plugin: adds the built-in default font (DefaultFont, see
// default_font.hpp), lays out world text in post-update (WorldTextLayoutSet)
// and turns the laid-out glyphs into quads of the frame's draw lists.
//
// Extract stage, inside RenderExtractSet:
//   SyncTextAtlas      before PrepareRenderAssets: new atlas pages become
//                      image assets, written regions are copied into them
//   PreExtractText2d   a hook, after the cameras are extracted: plugins that
//                      add glyph quads of their own (shadows) go here,
//                      reading TextLayoutInfo, and so end up under the
//                      text's own glyphs
//   ExtractText2d      (inside the render plugin's ExtractWorldTextGlyphs)
//                      pushes one sprite item per glyph into every view
//                      whose camera shares a layer with the text; a text
//                      with a TextOutline (outline.hpp) gives each glyph's
//                      item the rim, which the renderer draws round it
// A plugin wanting quads above the text orders itself `.after<ExtractText2d>()`.
#include "engine/app/app.hpp"
#include "engine/asset/handle.hpp"
#include "engine/render/components.hpp"
#include "engine/text/components.hpp"
#include "engine/text/default_font.hpp"
#include "engine/text/glyph_cache.hpp"

#include <optional>
#include <vector>

namespace engine::text {

struct SyncTextAtlas {};
struct PreExtractText2d {};
struct ExtractText2d {};

// The shared glyph cache of all text, and the image asset of each atlas page.
struct TextGlyphs {
    GlyphCache cache;
    std::vector<asset::Handle<render::Image>> pages;
};

// The logical-pixel placement of one glyph's quad in its text's local
// space (y up): its centre and size. `block_top_left` is where the block's
// top-left corner lies (see anchored_top_left).
struct GlyphQuad {
    render::Vec2 center;
    render::Vec2 size;
};
GlyphQuad glyph_quad(const PositionedGlyph& glyph, float scale_factor, Vec2 block_top_left);

// Builds the layout input of `text` (wrapping at `max_width` when its
// settings wrap); spans naming no font use `default_font`. False while one
// of its fonts is still loading.
bool make_text_block(const Text& text, const TextLayoutSettings& settings, std::optional<float> max_width,
                     const asset::Assets<asset::FontAsset>* fonts, const DefaultFont* default_font,
                     float scale_factor, TextBlock& block);

struct TextPlugin {
    void build(App& app) const;
};

}  // namespace engine::text
