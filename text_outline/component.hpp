#pragma once
// The outline a text carries: any interface or world text with this
// component is drawn with a solid rim of `width` in `color` around its
// glyphs. Only render extraction reads it (text_outline/extract.hpp); adding
// or removing it needs nothing else.
#include "engine/render/color.hpp"

#include <fmt/format.h>

namespace text_outline::component {

struct TextOutline {
    // Thickness in logical pixels (world units for world text); drawn as a
    // whole number of physical pixels.
    float width = 1.0f;
    // Its alpha is multiplied by the text's own alpha when drawn.
    engine::render::Color color = engine::render::Color::linear(0, 0, 0, 1);

    friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

}  // namespace text_outline::component

// Debug form: "TextOutline { width: 1, color: linear(0, 0, 0, 1) }".
template <>
struct fmt::formatter<text_outline::component::TextOutline> : fmt::formatter<std::string_view> {
    format_context::iterator format(const text_outline::component::TextOutline& outline, format_context& ctx) const;
};
