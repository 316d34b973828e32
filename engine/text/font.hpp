#pragma once
// A font face loaded from one file: FreeType rasterises its glyphs and
// HarfBuzz shapes text with it. One face per file; a requested weight is not
// synthesised (the bold face is its own file).
//
// Thread safety: loading (`from_file`, `from_bytes`) touches no shared state,
// so fonts may be loaded on an I/O task. A loaded Font is not synchronised
// internally (shaping and rasterising change the face's current size): hand it
// to one thread, normally the main thread, and use it from there only.
#include "engine/text/types.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

// Vertical metrics at one pixel size, in pixels. `descent` is the distance
// below the baseline (positive).
struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_gap = 0.0f;
    float line_height() const { return ascent + descent + line_gap; }
};

// One shaped glyph; advances and offsets in 1/64 pixel.
struct ShapedGlyph {
    std::uint32_t glyph_id = 0;
    std::uint32_t cluster = 0;  // the value passed with the code point it came from
    std::int32_t x_advance = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;  // positive is up
};

// Coverage of one glyph, one byte per pixel, rows top to bottom.
struct GlyphBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t left = 0;  // from the pen position to the bitmap's left edge
    std::int32_t top = 0;   // from the baseline up to the bitmap's top edge
    std::vector<std::uint8_t> coverage;
};

class Font;

// Result of loading: the font, or a message saying what is wrong.
struct FontLoadResult {
    std::shared_ptr<Font> font;
    std::string error;
    explicit operator bool() const { return font != nullptr; }
};

class Font {
public:
    static FontLoadResult from_file(const std::filesystem::path& path);
    // `name` only labels error messages and logs.
    static FontLoadResult from_bytes(std::vector<std::uint8_t> bytes, std::string name);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Unique for the life of the process; caches key on it.
    std::uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }

    FontMetrics metrics(float pixel_size) const;

    // Shapes `code_points` (each with its cluster value) left to right at
    // `pixel_size`. With `optional_features` false, kerning and ligatures are
    // off, so every glyph keeps its own advance. Recent shapings are kept
    // and handed out again for the same code points, size and features.
    std::vector<ShapedGlyph> shape(const std::vector<std::pair<char32_t, std::uint32_t>>& code_points,
                                   float pixel_size, bool optional_features);

    // Glyph id of a code point, 0 (.notdef) when the face lacks it.
    std::uint32_t glyph_index(char32_t code_point) const;

    // Renders one glyph. Monochrome output holds only 0 and 255. An empty
    // bitmap (width or height 0) is a glyph with no ink, such as a space.
    GlyphBitmap rasterize(std::uint32_t glyph_id, float pixel_size, Smoothing smoothing);

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl, std::string name);

    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::uint64_t id_;
};

}  // namespace engine::text
