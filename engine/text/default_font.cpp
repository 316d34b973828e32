/*
 * Loads the embedded face as a Font and picks the asset a text span is laid out with.
 */
#include "engine/text/default_font.hpp"

namespace engine::text {

FontLoadResult load_default_font() {
    const std::span<const std::uint8_t> bytes = default_font_bytes();
    return Font::from_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "built-in default font");
}

const asset::FontAsset* span_font(const asset::Handle<asset::FontAsset>& font,
                                  const asset::Assets<asset::FontAsset>* fonts, const DefaultFont* fallback) {
    if (!fonts) return nullptr;
    // A span that names a font never reaches the fallback, even when this lookup finds nothing.
    if (font) return fonts->get(font);
    return fallback ? fonts->get(fallback->handle) : nullptr;
}

}  // namespace engine::text
