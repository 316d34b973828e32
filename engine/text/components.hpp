#pragma once
// Text on entities: what a text says and how it is laid out, and the glyphs
// its layout produced, which render extraction turns into quads.
//
// World text is an entity with `Text2d` (placed by its Transform, on render
// layers like a sprite). Its block is laid out at the target scale factor of
// the cameras that draw its layers, so glyphs stay one texel per physical
// pixel; a scaled parent scales the quads, it does not re-rasterise them.
//
// Colours are read at extraction, so recolouring a text never lays it out
// again; `TextLayoutInfo` changes (for change detection) only when a new
// layout was made.
#include "engine/asset/handle.hpp"
#include "engine/asset/types.hpp"
#include "engine/text/anchor.hpp"
#include "engine/text/layout.hpp"
#include "engine/text/layout_cache.hpp"
#include "engine/text/types.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine::text {

using FontHandle = asset::Handle<asset::FontAsset>;

// One run of styled text.
struct TextSpan {
    std::string text;  // UTF-8
    FontHandle font;             // empty: the built-in default font
    float size = 12.0f;          // logical pixels per em
    std::uint16_t weight = 400;  // accepted; a bold face is its own font file
    Smoothing smoothing = Smoothing::AntiAliased;
    FontFeatures features = FontFeatures::Default;
    Color color;  // this span's colour
};

// What a text entity says: one span or several.
struct Text {
    std::vector<TextSpan> sections;

    static Text single(std::string text, FontHandle font, float size, Color color = {}) {
        TextSpan s;
        s.text = std::move(text);
        s.font = std::move(font);
        s.size = size;
        s.color = color;
        return Text{{std::move(s)}};
    }
};

enum class LineBreak : std::uint8_t {
    WordBoundary,  // wrap at spaces within the bounds' width
    NoWrap,        // lines break at "\n" only
};

struct TextLayoutSettings {
    Justify justify = Justify::Left;
    LineHeight line_height;
    LineBreak linebreak = LineBreak::WordBoundary;
    friend bool operator==(const TextLayoutSettings&, const TextLayoutSettings&) = default;
};

// Marks an entity as world text. With it come Text, TextLayoutSettings,
// Anchor, TextBounds, TextLayoutInfo, Transform and visibility.
struct Text2d {};

// The latest layout of a text. `generation` counts the layouts made, 0 while
// none could be made yet (fonts still loading, or invalid sizes).
struct TextLayoutInfo {
    TextLayout layout;
    std::uint64_t generation = 0;
};

// Per-entity layout state kept by the text systems.
struct TextLayoutState {
    CachedTextLayout cache;
    float scale_factor = 0.0f;  // of the last layout attempt; 0: none yet
    bool dirty = true;          // inputs changed since the last attempt
    bool failed = false;        // the inputs were invalid (reported once)
};

}  // namespace engine::text
