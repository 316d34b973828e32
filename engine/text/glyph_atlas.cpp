#include "engine/text/glyph_atlas.hpp"

#include <algorithm>

namespace engine::text {

AtlasPage::AtlasPage(std::uint32_t size) : size_(size), rgba_(static_cast<std::size_t>(size) * size * 4, 0) {
    for (std::size_t i = 0; i < rgba_.size(); i += 4) rgba_[i] = rgba_[i + 1] = rgba_[i + 2] = 255;
}

std::optional<PixelRect> AtlasPage::take_dirty() {
    auto out = dirty_;
    dirty_.reset();
    return out;
}

std::optional<PixelRect> AtlasPage::allocate(std::uint32_t width, std::uint32_t height) {
    // Prefer the lowest shelf that is tall enough without wasting much height,
    // then a new shelf, and only when the page is out of rows any shelf with
    // room, so that a page fills up before the next one is started.
    Shelf* tight = nullptr;
    Shelf* loose = nullptr;
    for (Shelf& shelf : shelves_) {
        if (shelf.height < height || shelf.next_x + width > size_) continue;
        Shelf*& slot = shelf.height <= height + height / 4 + 2 ? tight : loose;
        if (!slot || shelf.height < slot->height) slot = &shelf;
    }
    Shelf* best = tight;
    if (!best && next_shelf_y_ + height <= size_ && width <= size_) {
        shelves_.push_back({next_shelf_y_, height, 0});
        next_shelf_y_ += height;
        best = &shelves_.back();
    }
    if (!best) best = loose;
    if (!best) return std::nullopt;
    PixelRect rect{best->next_x, best->y, width, height};
    best->next_x += width;
    return rect;
}

void AtlasPage::write(const PixelRect& rect, const std::uint8_t* coverage) {
    for (std::uint32_t y = 0; y < rect.height; ++y) {
        std::uint8_t* row = rgba_.data() + (static_cast<std::size_t>(rect.y + y) * size_ + rect.x) * 4;
        for (std::uint32_t x = 0; x < rect.width; ++x) row[x * 4 + 3] = coverage[y * rect.width + x];
    }
    if (!dirty_) {
        dirty_ = rect;
        return;
    }
    const std::uint32_t x0 = std::min(dirty_->x, rect.x);
    const std::uint32_t y0 = std::min(dirty_->y, rect.y);
    const std::uint32_t x1 = std::max(dirty_->x + dirty_->width, rect.x + rect.width);
    const std::uint32_t y1 = std::max(dirty_->y + dirty_->height, rect.y + rect.height);
    dirty_ = PixelRect{x0, y0, x1 - x0, y1 - y0};
}

GlyphAtlas::GlyphAtlas(std::uint32_t page_size) : page_size_(page_size) {}

std::optional<AtlasLocation> GlyphAtlas::add(std::uint32_t width, std::uint32_t height,
                                             const std::uint8_t* coverage) {
    const std::uint32_t padded_w = width + 2 * padding;
    const std::uint32_t padded_h = height + 2 * padding;
    if (padded_w > page_size_ || padded_h > page_size_) return std::nullopt;
    // Earlier pages may still have room for small glyphs.
    for (std::size_t i = 0; i <= pages_.size(); ++i) {
        if (i == pages_.size()) pages_.emplace_back(page_size_);
        if (auto slot = pages_[i].allocate(padded_w, padded_h)) {
            const PixelRect rect{slot->x + padding, slot->y + padding, width, height};
            pages_[i].write(rect, coverage);
            return AtlasLocation{static_cast<std::uint32_t>(i), rect};
        }
    }
    return std::nullopt;  // unreachable: a fresh page always fits a glyph that passed the size check
}

Vec2 GlyphAtlas::uv_min(const PixelRect& rect) const {
    const float s = static_cast<float>(page_size_);
    return {static_cast<float>(rect.x) / s, static_cast<float>(rect.y) / s};
}

Vec2 GlyphAtlas::uv_max(const PixelRect& rect) const {
    const float s = static_cast<float>(page_size_);
    return {static_cast<float>(rect.x + rect.width) / s, static_cast<float>(rect.y + rect.height) / s};
}

}  // namespace engine::text
