#pragma once
// Text layout: sections of styled text in, positioned glyphs out.
//
// Units. Inputs (font sizes, line heights, max width) are logical pixels.
// Text is shaped and rasterised at logical size × scale factor, so glyph
// positions and sizes are physical pixels (whole pixels for the bitmap's
// corner, which keeps glyphs crisp); `TextLayout::size` is given in both.
//
// Rules:
// - "\n" starts a new line ("\r\n" counts as one break). A trailing "\n" ends
//   in an empty last line; empty text has no lines and size (0, 0).
// - With a max width, lines wrap at spaces. The spaces at a wrap point hang:
//   they neither count towards the line's width nor start the next line. A
//   word wider than the box on its own is broken between characters, so text
//   stays inside the box; only a single character wider than the box sticks
//   out.
// - Justification places each line within the box: the max width when one is
//   given, else the widest line. `size.x` is always the widest line.
// - A line is as tall as the tallest line height of the sections on it (an
//   empty line takes the line height of its section); the baseline sits
//   half the leading below the top of the line, as usual.
// - Missing characters are drawn with the font's .notdef glyph; glyphs
//   without ink (spaces) produce no PositionedGlyph.
#include "engine/text/font.hpp"
#include "engine/text/glyph_cache.hpp"
#include "engine/text/types.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::text {

enum class Justify : std::uint8_t { Left, Center, Right };

// Optional OpenType features: kerning, ligatures, contextual alternates.
enum class FontFeatures : std::uint8_t { Default, Off };

struct LineHeight {
    enum class Kind : std::uint8_t { Relative, Absolute };
    Kind kind = Kind::Relative;
    float value = 1.0f;  // multiplier of the font's line height, or logical pixels

    static LineHeight relative(float factor) { return {Kind::Relative, factor}; }
    static LineHeight absolute(float pixels) { return {Kind::Absolute, pixels}; }
    friend bool operator==(const LineHeight&, const LineHeight&) = default;
};

struct TextSection {
    std::string text;  // UTF-8; ill-formed bytes are drawn as U+FFFD
    std::shared_ptr<Font> font;
    float size = 12.0f;           // logical pixels per em
    std::uint16_t weight = 400;   // accepted but not used: each weight is its own font file
    Smoothing smoothing = Smoothing::AntiAliased;
    FontFeatures features = FontFeatures::Default;
    LineHeight line_height;
    Color color;
};

struct TextBlock {
    std::vector<TextSection> sections;
    std::optional<float> max_width;  // logical pixels; none (or infinite) = no wrapping
    Justify justify = Justify::Left;
    float scale_factor = 1.0f;
};

struct PositionedGlyph {
    Vec2 position;  // centre of the glyph's rectangle, physical pixels from the block's top-left, y down
    Vec2 size;      // physical pixels, equal to the atlas rect's size
    std::uint32_t atlas_page = 0;
    PixelRect atlas_rect;
    Color color;
    std::uint32_t section = 0;
    Vec2 top_left() const { return {position.x - size.x / 2, position.y - size.y / 2}; }
};

struct LineBox {
    float x = 0.0f;      // left edge of the line's text, physical pixels
    float top = 0.0f;    // physical pixels from the block's top
    float width = 0.0f;  // advance width without hanging spaces
    float height = 0.0f;
    float baseline = 0.0f;  // from the block's top
    std::uint32_t first_glyph = 0;
    std::uint32_t glyph_count = 0;
};

struct TextLayout {
    float scale_factor = 1.0f;
    Vec2 size;           // logical pixels: widest line × sum of line heights
    Vec2 physical_size;  // the same in physical pixels
    std::vector<PositionedGlyph> glyphs;
    std::vector<LineBox> lines;
};

// Largest font size × scale factor accepted, in pixels per em; far beyond
// any page of the atlas, it keeps sizes within what FreeType and HarfBuzz
// can represent.
inline constexpr float max_pixel_size = 16384.0f;

// Lays out `block`, rasterising any glyph not yet in `glyphs`. Throws
// std::invalid_argument for a section without a font, a font size or line
// height that is not a positive finite number (or a size above
// max_pixel_size), or a scale factor that is not a positive finite number.
TextLayout layout_text(const TextBlock& block, GlyphCache& glyphs);

}  // namespace engine::text
