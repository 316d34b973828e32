#pragma once
// The toolkit's built-in default font: a monospaced face compiled into the
// engine, used by every text span that names no font. The text plugin adds
// it as a font asset and keeps its handle in the `DefaultFont` resource; a
// span may also name that handle outright. Like any face, it has one weight:
// a span's weight is accepted and not synthesised.
#include "engine/asset/assets.hpp"
#include "engine/asset/types.hpp"
#include "engine/text/font.hpp"

#include <cstdint>
#include <span>

namespace engine::text {

// The face file's bytes as built into the library.
std::span<const std::uint8_t> default_font_bytes();

// A new Font of the built-in face (each call loads its own copy).
FontLoadResult load_default_font();

// Added by the text plugin: the built-in face's asset. The handle is strong,
// so the face stays for the life of the app.
struct DefaultFont {
    asset::Handle<asset::FontAsset> handle;
};

// The font asset a span stands for in layout: its own font when it names
// one, the built-in face when its handle is empty. Null while a named font is
// still loading (or gone), or when there is no default to fall back on.
const asset::FontAsset* span_font(const asset::Handle<asset::FontAsset>& font,
                                  const asset::Assets<asset::FontAsset>* fonts, const DefaultFont* fallback);

}  // namespace engine::text
