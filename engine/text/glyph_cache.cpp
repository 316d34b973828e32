/*
 * Looks a glyph up by font, size and smoothing, and on a miss rasterises it once and copies it
 * into the atlas.
 */
#include "engine/text/glyph_cache.hpp"

#include "engine/log/log.hpp"

#include <cmath>

namespace engine::text {

std::size_t GlyphCache::KeyHash::operator()(const Key& k) const noexcept {
    std::uint64_t h = k.font * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<std::uint64_t>(k.glyph) << 32 | static_cast<std::uint32_t>(k.size_26_6)) + 0x7F4A7C15ull +
         (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(k.smoothing) + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

const CachedGlyph& GlyphCache::get(Font& font, std::uint32_t glyph_id, float pixel_size, Smoothing smoothing) {
    // Rounded as in Font, so sizes that render alike share an entry: 16.0 and 16.005 px both give
    // 1024.
    const Key key{font.id(), glyph_id, static_cast<std::int32_t>(std::lround(pixel_size * 64.0f)), smoothing};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    const GlyphBitmap bitmap = font.rasterize(glyph_id, pixel_size, smoothing);
    CachedGlyph glyph;
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    if (bitmap.width > 0 && bitmap.height > 0) {
        glyph.location = atlas_.add(bitmap.width, bitmap.height, bitmap.coverage.data());
        if (!glyph.location) {
            log::target("engine::text")
                ->warn("glyph {} of {} at {} px is larger than an atlas page ({} px) and is not drawn", glyph_id,
                       font.name(), pixel_size, atlas_.page_size());
        }
    }
    // Glyphs without a location are stored too, so an oversized one is warned about once. The
    // returned reference survives later insertions, since unordered_map does not move its
    // elements.
    return glyphs_.emplace(key, glyph).first->second;
}

}  // namespace engine::text
