#pragma once
// The outline a text carries: any text with this component is drawn with a
// solid rim of `width` in `color` around its glyphs.
//
// The rim is whole physical pixels: w = round(width × the layout's scale
// factor), halves away from zero; a text with w not above 0 (or not finite)
// has none. A pixel belongs to the rim through the glyph ink w pixels to its
// right, left, below and above it, as if four copies of the text shifted by
// w that way lay under it; the text itself lies over its rim, and a text
// drawn over another covers that one's rim and glyphs with its own.
//
// World text (`Text2d`) is outlined by the engine's own glyph quads: each
// carries its text's one rim, which the sprite shader draws, and the text's
// glyphs are drawn as one piece (render::SpriteOutline).
#include "engine/render/color.hpp"

#include <fmt/format.h>

namespace engine::text {

struct PositionedGlyph;
struct Text;

struct TextOutline {
    // Thickness in logical pixels (world units for world text); drawn as a
    // whole number of physical pixels.
    float width = 1.0f;
    // Its alpha is multiplied by the text's own alpha when drawn.
    render::Color color = render::Color::linear(0, 0, 0, 1);

    friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

// The outline's thickness in physical pixels of a layout at `scale_factor`;
// 0 when there is to be no outline.
float outline_pixels(float width, float scale_factor);

// The colour of the rim of a glyph whose text has alpha `text_alpha`.
render::Color outline_color(const TextOutline& outline, float text_alpha);

// The alpha a text's glyph is drawn with: its span's, or the colour it was
// laid out with when the span is gone.
float text_alpha(const Text& text, const PositionedGlyph& glyph);

}  // namespace engine::text

// Debug form: "TextOutline { width: 1, color: linear(0, 0, 0, 1) }".
template <>
struct fmt::formatter<engine::text::TextOutline> : fmt::formatter<std::string_view> {
    format_context::iterator format(const engine::text::TextOutline& outline, format_context& ctx) const;
};
