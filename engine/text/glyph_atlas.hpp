#pragma once
// Glyph bitmaps packed into square RGBA8 pages. A page holds white pixels whose
// alpha is the glyph's coverage (straight alpha), so it can be drawn as an
// ordinary tinted texture; empty pixels are transparent white, so filtering at
// a glyph's edge never pulls in a dark fringe.
//
// Packing is by shelves with one pixel of empty padding around each glyph. A
// full page is never repacked: a new page is added, so every rect handed out
// stays valid for the life of the atlas and cached layouts never go stale.
// Each page records the region written since its last upload.
#include "engine/text/types.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine::text {

struct AtlasLocation {
    std::uint32_t page = 0;
    PixelRect rect;  // the glyph's pixels, padding excluded
    friend bool operator==(const AtlasLocation&, const AtlasLocation&) = default;
};

class AtlasPage {
public:
    explicit AtlasPage(std::uint32_t size);

    std::uint32_t size() const { return size_; }
    // size × size × 4 bytes, rows top to bottom.
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    std::uint8_t alpha_at(std::uint32_t x, std::uint32_t y) const { return rgba_[(y * size_ + x) * 4 + 3]; }

    // The region written since the last call, and clears it. The GPU side
    // uploads just this rectangle.
    std::optional<PixelRect> take_dirty();
    bool is_dirty() const { return dirty_.has_value(); }

private:
    friend class GlyphAtlas;
    struct Shelf {
        std::uint32_t y;
        std::uint32_t height;
        std::uint32_t next_x;
    };
    std::optional<PixelRect> allocate(std::uint32_t width, std::uint32_t height);
    void write(const PixelRect& rect, const std::uint8_t* coverage);

    std::uint32_t size_;
    std::vector<std::uint8_t> rgba_;
    std::vector<Shelf> shelves_;
    std::uint32_t next_shelf_y_ = 0;
    std::optional<PixelRect> dirty_;
};

class GlyphAtlas {
public:
    static constexpr std::uint32_t default_page_size = 512;
    static constexpr std::uint32_t padding = 1;

    explicit GlyphAtlas(std::uint32_t page_size = default_page_size);

    // Copies a width × height coverage bitmap into the atlas. None when the
    // glyph (with padding) is larger than a page; such a glyph cannot be drawn.
    std::optional<AtlasLocation> add(std::uint32_t width, std::uint32_t height, const std::uint8_t* coverage);

    std::uint32_t page_size() const { return page_size_; }
    std::size_t page_count() const { return pages_.size(); }
    // References to a page are invalidated by `add` (pages are held by value).
    const AtlasPage& page(std::size_t index) const { return pages_[index]; }
    AtlasPage& page(std::size_t index) { return pages_[index]; }

    // A rect in texture coordinates 0..1 of its page.
    Vec2 uv_min(const PixelRect& rect) const;
    Vec2 uv_max(const PixelRect& rect) const;

private:
    std::uint32_t page_size_;
    std::vector<AtlasPage> pages_;
};

}  // namespace engine::text
