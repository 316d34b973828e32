/*
 * Turns an item's flags, data byte and tile into drawing choices, through functions that share no
 * mutable state. item_pattern picks the sprite cell and draw_class the depth band. That class goes
 * to is_cut, whose 32-pixel minimum ensures that cut_pieces has at least one row and one column to
 * walk.
 */
#include "src/items/item.hpp"

#include <algorithm>
#include <array>

namespace items::item {

using core::items::ItemFlag;

namespace {

// The pattern index of a fluid kind 1 to 20.
constexpr std::array<std::uint32_t, 20> kFluidTable{1, 7, 3, 3, 2, 4, 3, 5, 6, 7, 2, 5, 3, 5, 6, 3, 3, 8, 10, 9};

std::uint32_t count_of(std::uint32_t n) { return std::max<std::uint32_t>(n, 1); }

// The test for 0 keeps n - 1u from wrapping, so an empty count looks like a single item. A count
// of 30 gives (2, 1).
Pattern stack_pattern(std::uint8_t n) {
    if (n < 5) return {n > 0 ? n - 1u : 0u, 0, 0};
    if (n < 10) return {0, 1, 0};
    if (n < 25) return {1, 1, 0};
    if (n < 50) return {2, 1, 0};
    return {3, 1, 0};
}

}  // namespace

Pattern item_pattern(const core::items::ItemConfig& config, std::uint8_t data, const core::sprite::SpriteGroup& group,
                     Position tile) {
    const std::uint32_t px = count_of(group.pattern_x), py = count_of(group.pattern_y), pz = count_of(group.pattern_z);
    // The exact 4 by 2 test keeps the fixed cells of stack_pattern inside the group; a stackable
    // of another shape falls to the rules below.
    if (config.has(ItemFlag::Cumulative) && px == 4 && py == 2) return stack_pattern(data);
    if (config.has(ItemFlag::LiquidPool) || config.has(ItemFlag::LiquidContainer)) {
        // Data 2 reads entry 1, t = 7, which is cell (3, 1) in a 4 by 2 group.
        const std::uint32_t t = data >= 1 && data <= kFluidTable.size() ? kFluidTable[data - 1] : 0;
        return {(t % 4) % px, (t / 4) % py, 0};
    }
    return {tile.x % px, tile.y % py, tile.z % pz};
}

DrawClass draw_class(const core::items::ItemConfig& config) {
    if (config.has(ItemFlag::Top)) return {160.0f, 1, false};
    if (config.has(ItemFlag::IsGround)) return {0.0f, 0, false};
    if (config.has(ItemFlag::IsBorder)) return {16.0f, 0, false};
    if (config.has(ItemFlag::LyingObject)) return {64.0f, 1, true};
    if (config.has(ItemFlag::Bottom)) return {48.0f, 1, false};
    return {64.0f, 1, false};
}

bool is_cut(const DrawClass& c, float w, float h) {
    return c.may_cut && w >= 32.0f && h >= 32.0f && !(w == 32.0f && h == 32.0f);
}

std::vector<Piece> cut_pieces(const core::sprite::Box& box, float w, float h, Position tile, std::size_t index) {
    // A 64 by 64 sprite with box (20, 20, 44, 44) has 2 rows and 2 columns. Its first square gives
    // a 12 by 12 piece one tile left and up at 80; its last gives 32 by 32 on the tile itself, at
    // 67 for index 3.
    const int rows = static_cast<int>(h / 32.0f);
    const int cols = static_cast<int>(w / 32.0f);
    std::vector<Piece> pieces;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const float left = std::max(box[0], 32.0f * c), right = std::min(box[0] + box[2], 32.0f * c + 32.0f);
            const float top = std::max(box[1], 32.0f * r), bottom = std::min(box[1] + box[3], 32.0f * r + 32.0f);
            if (right <= left || bottom <= top) continue;
            const int dx = c - cols + 1, dy = r - rows + 1;
            const Position at{static_cast<std::uint16_t>(std::clamp(tile.x + dx, 0, 65535)),
                              static_cast<std::uint16_t>(std::clamp(tile.y + dy, 0, 65535)), tile.z};
            const float sub = dx != 0 || dy != 0 ? 80.0f : sub_order(DrawClass{}, index);
            pieces.push_back({{left, top, right - left, bottom - top}, at, sub});
        }
    }
    return pieces;
}

}  // namespace items::item
