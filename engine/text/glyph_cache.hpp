#pragma once
// Rasterised glyphs, each rendered once per (font, pixel size, smoothing,
// glyph) and kept in a shared GlyphAtlas. Sharing one atlas across fonts and
// sizes keeps the number of textures, and so of draw batches, small.
//
// Glyphs are never evicted: the game uses two faces at a handful of sizes, so
// the atlas stays small, and every rect handed out stays valid.
//
// Like Font, not synchronised: use it from the thread that lays out text.
#include "engine/text/font.hpp"
#include "engine/text/glyph_atlas.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace engine::text {

struct CachedGlyph {
    std::optional<AtlasLocation> location;  // none for a glyph without ink (or too large for a page)
    std::int32_t left = 0;                  // bitmap offset from the pen position, pixels
    std::int32_t top = 0;                   // bitmap top above the baseline, pixels
};

class GlyphCache {
public:
    explicit GlyphCache(std::uint32_t page_size = GlyphAtlas::default_page_size) : atlas_(page_size) {}

    const CachedGlyph& get(Font& font, std::uint32_t glyph_id, float pixel_size, Smoothing smoothing);

    const GlyphAtlas& atlas() const { return atlas_; }
    GlyphAtlas& atlas() { return atlas_; }
    std::size_t size() const { return glyphs_.size(); }

private:
    struct Key {
        std::uint64_t font;
        std::uint32_t glyph;
        std::int32_t size_26_6;
        Smoothing smoothing;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };

    GlyphAtlas atlas_;
    std::unordered_map<Key, CachedGlyph, KeyHash> glyphs_;
};

}  // namespace engine::text
