#pragma once
// The outline a text carries: any interface or world text with this
// component is drawn with a solid rim of `width` in `color` around its
// glyphs. Only render extraction reads it: the engine's own world-text step
// gives each glyph's quad the rim (engine/text/outline.hpp), and
// text_outline/extract.hpp draws it round interface text. Adding or removing
// it needs nothing else.
#include "engine/text/outline.hpp"

namespace text_outline::component {

// Fields: `width` (logical pixels, world units for world text; drawn as
// whole physical pixels) and `color` (its alpha multiplied by the text's).
using TextOutline = engine::text::TextOutline;

}  // namespace text_outline::component
