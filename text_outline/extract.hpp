#pragma once
// Outlines of interface text, drawn at render extraction. For every
// interface text carrying a `TextOutline`, four extra copies of its laid-out
// glyphs are pushed into the views that draw the text, shifted by the
// outline width right, left, down and up, in the outline colour and at the
// text's own depth. They are pushed before the text's glyphs, so the text
// covers them where both overlap and only the rim shows; every text node has
// a depth of its own, so a text in front covers the outline and glyphs of
// one behind it. (World text needs no step here: the engine's glyph quads
// draw their own rim, see engine/text/outline.hpp.)
//
// The width becomes whole physical pixels: w = round(width × the layout's
// scale factor), halves away from zero; a text with w not above 0 (or not
// finite) gets no outline. Each outline glyph's alpha is the outline colour's
// alpha times the alpha of the glyph's own span.
//
// Within one copy, consecutive glyphs on the same atlas page form a run that
// shares its page and shift. A glyph whose atlas page is unknown or not on
// the GPU yet is left out, as the text itself leaves it out, and does not
// split the run around it.
//
// It does not change the main world.
#include "engine/ecs/ecs.hpp"
#include "engine/render/color.hpp"
#include "engine/render/components.hpp"
#include "engine/render/ids.hpp"
#include "engine/text/components.hpp"
#include "engine/text/plugin.hpp"
#include "text_outline/component.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace text_outline::extract {

using component::TextOutline;

using engine::text::outline_color;
using engine::text::outline_pixels;
using engine::text::text_alpha;

// The four shifts of the copies, in physical pixels, in this order: (w, 0),
// (−w, 0), (0, w), (0, −w). Interface text reads y downwards, world text
// upwards; the set is the same.
std::array<engine::text::Vec2, 4> outline_offsets(float w);

// One run of an outline copy: the glyphs `glyphs[first, end)` of
// `OutlineCopies`, all on atlas page `image`, shifted by `offset`.
struct OutlineRun {
    engine::text::Vec2 offset;
    engine::render::ImageId image;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

// The outline copies of one text: indices into its layout's glyphs, in
// drawing order, and the runs that cover them.
struct OutlineCopies {
    std::vector<std::uint32_t> glyphs;
    std::vector<OutlineRun> runs;
    void clear() {
        glyphs.clear();
        runs.clear();
    }
};

// Appends the four copies of `layout`'s glyphs shifted by `w` physical
// pixels; `pages` gives the image of each atlas page (none: not on the GPU).
// Nothing is appended for w not above 0 or a layout without drawable glyphs.
void append_outline_copies(const engine::text::TextLayout& layout, std::span<const engine::render::ImageId> pages,
                           float w, OutlineCopies& out);

// Interface text (`ui::UiText` nodes): outline quads into every interface
// camera's view that draws the node, at the node's content depth, cut to the
// node's clip (a text field's outline also moves with its sideways scroll and
// is cut to its content box, as its text is). Skips hidden nodes, nodes with
// no area, and cameras without a view this frame.
void extract_ui_text_outlines(engine::World& world);

}  // namespace text_outline::extract
