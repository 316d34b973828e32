#pragma once
// Keeps one text's layout and redoes it only when its inputs change, so a
// label that stays the same costs one comparison per frame.
//
// The inputs compared are everything that moves a glyph: texts, fonts, sizes,
// smoothing, features, line heights, max width, justification and scale
// factor. A change of colour alone rewrites the glyphs' colours in place and
// is not a layout change. Each real layout increments `generation()`, which
// callers compare with the value they saw last to react to a new size.
//
// Cached glyph rects stay valid because the atlas never moves a glyph.
#include "engine/text/layout.hpp"

#include <cstdint>

namespace engine::text {

class CachedTextLayout {
public:
    // Lays out `block` unless it matches the previous call; returns whether a
    // new layout was made. Throws like layout_text, keeping the old layout.
    bool update(const TextBlock& block, GlyphCache& glyphs);

    const TextLayout& layout() const { return layout_; }
    // 0 until the first layout, then one more per layout made.
    std::uint64_t generation() const { return generation_; }

private:
    TextBlock inputs_;
    TextLayout layout_;
    std::uint64_t generation_ = 0;
};

}  // namespace engine::text
