/*
 * Parses a font held in memory with FreeType, shapes runs of code points through HarfBuzz and
 * renders single glyphs to coverage bitmaps. Both loading paths end in from_bytes, which fills an
 * Impl step by step and makes a Font only once every step has worked, so a failure returns a
 * message and no font. Shaping and rasterising share that Impl but set their sizes apart: HarfBuzz
 * gets its scale on each uncached shaping, FreeType through set_size. The two agree because both
 * sizes come from to_26_6.
 */
#include "engine/text/font.hpp"

#include "engine/log/log.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/std.h>

namespace engine::text {

namespace {

// Atomic because fonts may be constructed on several threads at once; each takes the next value,
// starting at 1.
std::atomic<std::uint64_t> next_font_id{1};

std::string freetype_error(FT_Error error) {
    // FT_Error_String gives null when FreeType was built without its error texts; the number is
    // shown then.
    if (const char* text = FT_Error_String(error)) return text;
    return fmt::format("FreeType error {:#04x}", error);
}

// Sizes are handed to FreeType and HarfBuzz in 1/64 pixel.
FT_F26Dot6 to_26_6(float pixels) { return static_cast<FT_F26Dot6>(std::lround(pixels * 64.0f)); }

}  // namespace

// A shaping already done: the same code points at the same size and
// features shape the same way, and an interface asks for the same texts
// again and again (measured at several widths, then laid out at the last).
struct ShapeKey {
    // The cluster values belong to the key because they are copied into the result: the same text
    // at another position is a separate entry.
    std::vector<std::pair<char32_t, std::uint32_t>> code_points;
    FT_F26Dot6 size = 0;
    bool optional_features = true;
    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};
struct ShapeKeyHash {
    std::size_t operator()(const ShapeKey& k) const noexcept {
        // Size and feature flag go into the start value; multiplying after each xor makes the
        // order of code points count. A collision only costs time, as the map compares whole keys.
        std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(k.size) ^ (k.optional_features ? 1u : 0u);
        for (const auto& [cp, cluster] : k.code_points) {
            h = (h ^ cp) * 1099511628211ull;
            h = (h ^ cluster) * 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};
// Past this many shapings kept the cache starts over: a chat scrolling by
// for hours must not grow it without end.
constexpr std::size_t kMaxShapings = 1024;

struct Font::Impl {
    // Neither library copies the data, so it must outlive their handles; members are destroyed
    // after the destructor's body, which keeps that order.
    std::vector<std::uint8_t> bytes;  // FreeType and HarfBuzz read from here
    FT_Library library = nullptr;     // one per font, so fonts of different threads never share one
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;
    hb_buffer_t* buffer = nullptr;
    // No positive size converts to -1, so the first set_size always reaches FreeType.
    FT_F26Dot6 current_size = -1;
    std::unordered_map<ShapeKey, std::vector<ShapedGlyph>, ShapeKeyHash> shapings;

    // Also runs after a failed load, when the later handles are still null. Releases in reverse
    // order of creation: each object goes before the one it was made from.
    ~Impl() {
        if (buffer) hb_buffer_destroy(buffer);
        if (hb_font) hb_font_destroy(hb_font);
        if (hb_face) hb_face_destroy(hb_face);
        if (blob) hb_blob_destroy(blob);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    void set_size(FT_F26Dot6 size) {
        if (size == current_size) return;
        FT_Set_Char_Size(face, 0, size, 72, 72);  // at 72 dpi one point is one pixel
        current_size = size;
    }
};

Font::Font(std::unique_ptr<Impl> impl, std::string name)
    : impl_(std::move(impl)), name_(std::move(name)), id_(next_font_id.fetch_add(1)) {}

Font::~Font() = default;

FontLoadResult Font::from_file(const std::filesystem::path& path) {
    std::error_code ec;
    // Some platforms open a directory as a stream and fail only on reading, so it is turned away
    // first. With ec a failed check does not throw, and the open below reports the problem.
    if (std::filesystem::is_directory(path, ec)) {
        return {nullptr, fmt::format("could not open font file {}: it is a directory", path)};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {nullptr, fmt::format("could not open font file {}: {}", path, std::strerror(errno))};
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {nullptr, fmt::format("could not read font file {}", path)};
    return from_bytes(std::move(bytes), path.string());
}

FontLoadResult Font::from_bytes(std::vector<std::uint8_t> bytes, std::string name) {
    if (bytes.empty()) return {nullptr, fmt::format("{} is not a font: the data is empty", name)};
    auto impl = std::make_unique<Impl>();
    // Moved into place before either library takes a pointer to the data. The Impl stays at its
    // heap address when it is handed to the Font, so those pointers remain valid.
    impl->bytes = std::move(bytes);
    if (FT_Error error = FT_Init_FreeType(&impl->library)) {
        return {nullptr, fmt::format("could not start FreeType for {}: {}", name, freetype_error(error))};
    }
    if (FT_Error error = FT_New_Memory_Face(impl->library, impl->bytes.data(),
                                            static_cast<FT_Long>(impl->bytes.size()), 0, &impl->face)) {
        return {nullptr, fmt::format("{} is not a usable font: {}", name, freetype_error(error))};
    }
    // units_per_EM, which metrics divides by, has a meaning only for scalable faces.
    if (!FT_IS_SCALABLE(impl->face)) {
        return {nullptr, fmt::format("{} is not a usable font: it has no scalable outlines", name)};
    }
    // glyph_index looks code points up in the selected map, so that has to be the Unicode one.
    if (FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE) != 0) {
        return {nullptr, fmt::format("{} is not a usable font: it has no Unicode character map", name)};
    }
    impl->blob = hb_blob_create(reinterpret_cast<const char*>(impl->bytes.data()),
                                static_cast<unsigned>(impl->bytes.size()), HB_MEMORY_MODE_READONLY, nullptr,
                                nullptr);
    // Face index 0 as in FreeType above, so the glyph ids from shaping are those rasterize
    // expects.
    impl->hb_face = hb_face_create(impl->blob, 0);
    impl->hb_font = hb_font_create(impl->hb_face);
    impl->buffer = hb_buffer_create();
    // On failure HarfBuzz returns an inert buffer instead of null, so success has to be asked for.
    if (!hb_buffer_allocation_successful(impl->buffer)) {
        return {nullptr, fmt::format("could not create a shaping buffer for {}", name)};
    }
    return {std::shared_ptr<Font>(new Font(std::move(impl), std::move(name))), {}};
}

// Scales the face's design units directly and leaves the current size alone. With 1000 units per
// em, ascender 800, descender -200 and height 1100, 20 px gives ascent 16, descent 4 and line gap
// 2.
FontMetrics Font::metrics(float pixel_size) const {
    const FT_Face face = impl_->face;
    const float scale = pixel_size / static_cast<float>(face->units_per_EM);
    FontMetrics m;
    m.ascent = static_cast<float>(face->ascender) * scale;
    m.descent = -static_cast<float>(face->descender) * scale;
    // The face's height runs from baseline to baseline, so the gap is what ascent and descent
    // leave of it, or 0 when they exceed it.
    m.line_gap = std::max(0.0f, static_cast<float>(face->height) * scale - m.ascent - m.descent);
    return m;
}

std::uint32_t Font::glyph_index(char32_t code_point) const {
    return FT_Get_Char_Index(impl_->face, code_point);
}

std::vector<ShapedGlyph> Font::shape(const std::vector<std::pair<char32_t, std::uint32_t>>& code_points,
                                     float pixel_size, bool optional_features) {
    ShapeKey key{code_points, to_26_6(pixel_size), optional_features};
    if (const auto found = impl_->shapings.find(key); found != impl_->shapings.end()) return found->second;
    hb_buffer_t* buffer = impl_->buffer;
    hb_buffer_reset(buffer);
    for (const auto& [cp, cluster] : code_points) hb_buffer_add(buffer, cp, cluster);
    hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
    // Takes script and language from the text; the direction it guesses is overruled next.
    hb_buffer_guess_segment_properties(buffer);
    // Lines are laid out left to right; right-to-left scripts are not reordered.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);

    // A scale in 1/64 pixel makes HarfBuzz answer in that unit: 16 px becomes 1024.
    const int scale = static_cast<int>(key.size);
    hb_font_set_scale(impl_->hb_font, scale, scale);

    // Kerning, standard and contextual ligatures, and contextual alternates, each switched off
    // over the whole buffer.
    static const hb_feature_t features_off[] = {
        {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    if (optional_features) {
        hb_shape(impl_->hb_font, buffer, nullptr, 0);
    } else {
        hb_shape(impl_->hb_font, buffer, features_off, std::size(features_off));
    }

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<ShapedGlyph> out(count);
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, the codepoint field holds a glyph id. The count can differ from the
        // input's, as a ligature turns several code points into one glyph.
        out[i] = {info[i].codepoint, info[i].cluster, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset};
    }
    // Results are returned as copies, so clearing the map leaves no caller with a dangling
    // reference.
    if (impl_->shapings.size() >= kMaxShapings) impl_->shapings.clear();
    impl_->shapings.emplace(std::move(key), out);
    return out;
}

// Loads and renders into the face's single glyph slot, then copies the pixels out, since the next
// load overwrites them. A failed step is logged and returns an empty bitmap, which callers see as
// a glyph without ink.
GlyphBitmap Font::rasterize(std::uint32_t glyph_id, float pixel_size, Smoothing smoothing) {
    impl_->set_size(to_26_6(pixel_size));
    const bool mono = smoothing == Smoothing::None;
    // The load target chooses the hinting and has to match the render mode below. Light hinting
    // moves outlines only vertically, so glyph widths still suit the unhinted advances from
    // shaping.
    const FT_Int32 load_flags = mono ? (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) : FT_LOAD_TARGET_LIGHT;
    const FT_Face face = impl_->face;
    GlyphBitmap out;
    if (FT_Error error = FT_Load_Glyph(face, glyph_id, load_flags)) {
        log::target("engine::text")
            ->warn("glyph {} of {} could not be loaded: {}", glyph_id, name_, freetype_error(error));
        return out;
    }
    if (FT_Error error = FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL)) {
        log::target("engine::text")
            ->warn("glyph {} of {} could not be rendered: {}", glyph_id, name_, freetype_error(error));
        return out;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    out.width = bitmap.width;
    out.height = bitmap.rows;
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        // Source rows are pitch bytes apart, which can exceed the width; coverage is packed at
        // width bytes per row.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::uint8_t* dst = out.coverage.data() + static_cast<std::size_t>(y) * out.width;
        for (std::uint32_t x = 0; x < out.width; ++x) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit per pixel, the leftmost in the highest bit: x = 10 reads byte 1 with
                // mask 0x80 >> 2 = 0x20.
                dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            } else {
                dst[x] = row[x];
            }
        }
    }
    return out;
}

}  // namespace engine::text
