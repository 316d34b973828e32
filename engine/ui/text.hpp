#pragma once
// Text as the content of an interface node.
//
// A node entity with `UiText` shows its `text::Text` in its content box,
// top-left aligned, justified and wrapped per its `text::TextLayoutSettings`.
// Without a set width the node sizes itself to its text: its `ContentSize`
// lays the text out with the shared glyph cache at the interface's scale
// factor, and is renewed (its `revision` bumped) only when the text, its
// settings or the scale factor change. After layout (`UiTextLayoutSet`) the
// text is laid out once more at the node's final content width, into
// `text::TextLayoutInfo`; an unchanged text in an unchanged box is not laid
// out again.
//
// In the Extract stage (the render plugin's `ExtractUiGlyphs` step) each
// glyph becomes a quad of every interface camera's view, at the depth
// `extract_ui_nodes` kept for the node (above its background), cut to the
// node's clip like its other drawing.
//
// The toolkit owns this (UiPlugin and UiRenderPlugin register it): text
// knows nothing of nodes. Without the text plugin's `TextGlyphs` resource the
// nodes simply show no text.
#include "engine/app/app.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/layout/layout_tree.hpp"

#include <memory>

namespace engine::ui {

// Marks a node whose content is its `text::Text`. With it come `Node`,
// `text::Text`, `text::TextLayoutSettings`, `text::TextLayoutInfo`,
// `ContentSize` and `UiTextState`.
struct UiText {};

// Per-node state kept by the interface-text systems.
struct UiTextState {
    // The layout input the measure uses, fonts resolved; none while a font
    // is still loading. Shared with the node's ContentSize callback.
    std::shared_ptr<const text::TextBlock> block;
    bool wraps = true;
    bool dirty = true;          // the text or its settings changed since `block` was made
    float scale_factor = 0;     // of `block`
    const text::GlyphCache* glyphs = nullptr;  // the glyph cache the measure lays out with
    text::CachedTextLayout cache;              // the layout at the final width
    std::shared_ptr<const text::TextBlock> laid_out;  // the block and width of `cache`
    float width = -1;
};

// The measure of a text node: its text laid out at `block`'s scale factor,
// wrapped at the width layout decided or offers (min-content: as narrow as
// the layout can break it), in logical pixels. A text that cannot be laid
// out measures 0 × 0.
layout::MeasureFunc ui_text_measure(std::shared_ptr<const text::TextBlock> block, bool wraps,
                                    text::GlyphCache& glyphs);

// Physical pixels (at the text's layout scale factor) from the left of a
// text node's content box to the pen position after the first `bytes`
// bytes of its first span, trailing spaces included; none while the text is
// not laid out. Only the first span counts: meant for single-line fields.
std::optional<float> ui_text_advance(World& world, Entity e, std::size_t bytes);

// Registers the components and the systems (see the top of this file).
struct UiTextPlugin {
    void build(App& app) const;
};
void extract_ui_text(World& world);

}  // namespace engine::ui
