/*
 * Works out a rim's whole-pixel thickness, colour and alpha, and formats an outline for debug
 * output.
 */
#include "engine/text/outline.hpp"

#include "engine/text/components.hpp"

#include <cmath>

namespace engine::text {

float outline_pixels(float width, float scale_factor) {
    // Width 1 at scale 1.5 gives 2, while 0.4 at scale 1 rounds to 0, so no rim; NaN fails w > 0.
    const float w = std::round(width * scale_factor);
    return w > 0 && std::isfinite(w) ? w : 0.0f;
}

render::Color outline_color(const TextOutline& outline, float text_alpha) {
    render::Color c = outline.color;
    c.a *= text_alpha;
    return c;
}

float text_alpha(const Text& t, const PositionedGlyph& glyph) {
    // The text may have lost spans since its layout, so the index is checked first.
    return glyph.section < t.sections.size() ? t.sections[glyph.section].color.a : glyph.color.a;
}

}  // namespace engine::text

fmt::format_context::iterator fmt::formatter<engine::text::TextOutline>::format(
    const engine::text::TextOutline& outline, format_context& ctx) const {
    const engine::render::Color& c = outline.color;
    return fmt::format_to(ctx.out(), "TextOutline {{ width: {}, color: linear({}, {}, {}, {}) }}", outline.width, c.r,
                          c.g, c.b, c.a);
}
