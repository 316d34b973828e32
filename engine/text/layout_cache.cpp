/*
 * Decides whether a text's kept layout can be reused: a block with equal shaping inputs only has
 * its glyphs recoloured in place, while anything else is laid out anew.
 */
#include "engine/text/layout_cache.hpp"

namespace engine::text {

namespace {

bool same_shape(const TextSection& a, const TextSection& b) {
    return a.font == b.font && a.size == b.size && a.smoothing == b.smoothing && a.features == b.features &&
           a.line_height == b.line_height && a.text == b.text;
}

bool same_layout_inputs(const TextBlock& a, const TextBlock& b) {
    if (a.max_width != b.max_width || a.justify != b.justify || a.scale_factor != b.scale_factor ||
        a.sections.size() != b.sections.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.sections.size(); ++i) {
        if (!same_shape(a.sections[i], b.sections[i])) return false;
    }
    return true;
}

}  // namespace

bool CachedTextLayout::update(const TextBlock& block, GlyphCache& glyphs) {
    // Before the first layout inputs_ is a default block, which an empty block could match; the
    // generation test forces that layout.
    if (generation_ > 0 && same_layout_inputs(block, inputs_)) {
        for (std::size_t i = 0; i < block.sections.size(); ++i) {
            if (block.sections[i].color == inputs_.sections[i].color) continue;
            inputs_.sections[i].color = block.sections[i].color;
            for (PositionedGlyph& g : layout_.glyphs) {
                if (g.section == i) g.color = block.sections[i].color;
            }
        }
        return false;
    }
    // A throw here leaves inputs_ and generation_ untouched, so the same block is tried again on
    // the next call.
    layout_ = layout_text(block, glyphs);
    inputs_ = block;
    ++generation_;
    return true;
}

}  // namespace engine::text
