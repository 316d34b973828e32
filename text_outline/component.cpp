/*
 * Lets fmt print an outline as its width and colour channels; doubled braces in the format string
 * print as single ones.
 */
#include "text_outline/component.hpp"

fmt::format_context::iterator fmt::formatter<text_outline::component::TextOutline>::format(
    const text_outline::component::TextOutline& outline, format_context& ctx) const {
    const engine::render::Color& c = outline.color;
    return fmt::format_to(ctx.out(), "TextOutline {{ width: {}, color: linear({}, {}, {}, {}) }}", outline.width, c.r,
                          c.g, c.b, c.a);
}
