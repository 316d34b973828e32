#pragma once
// How one map item is drawn: which cell of its sprite group (the pattern),
// in which depth band and at which sub-order (the draw class), and how a
// large lying object is cut into 32-by-32 pieces, each ordered by the depth
// of the tile it covers.
#include "src/shared/core/item_config.hpp"
#include "src/shared/core/sprite_group.hpp"
#include "src/map/position.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace items::item {

using map::position::Position;

struct Pattern {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t z = 0;
    friend bool operator==(const Pattern&, const Pattern&) = default;
};

// The first rule that applies, with `data` the byte the server sent:
// - a stackable ("cumulative") item whose group is 4 by 2 patterns shows its
//   count: 1 to 4 coins on the first row, then piles for 5–9, 10–24, 25–49
//   and 50 or more on the second;
// - a fluid (pool or container) shows its fluid kind: data 1 to 20 picks an
//   entry t of the fluid table, anything else t = 0, then (t mod 4, t div 4),
//   each wrapped to the group's pattern count;
// - anything else varies by tile: (x mod px, y mod py, z mod pz).
// A pattern count of 0 counts as 1.
Pattern item_pattern(const core::items::ItemConfig& config, std::uint8_t data, const core::sprite::SpriteGroup& group,
                     Position tile);

// The band and the base sub-order of an item, by its first flag in the order
// top (160, objects), ground (0, ground band), border (16, ground band),
// lying object (64, objects; the only class that may be cut), bottom (48,
// objects), none of these (64, objects). An item's sub-order is the base
// plus min(its index in the tile's stack, 15).
struct DrawClass {
    float base = 64.0f;
    std::uint32_t layer = 1;
    bool may_cut = false;
    friend bool operator==(const DrawClass&, const DrawClass&) = default;
};
DrawClass draw_class(const core::items::ItemConfig& config);

inline float sub_order(const DrawClass& c, std::size_t index) {
    return c.base + static_cast<float>(index < 15 ? index : 15);
}

// Whether a sprite of w by h pixels of this class is cut: it may be, it is at
// least 32 pixels on both axes and not exactly 32 by 32.
bool is_cut(const DrawClass& c, float w, float h);

// One piece of a cut sprite: the part of the sprite it shows (x, y, width,
// height in the sprite's pixels), the tile whose depth it takes and its
// sub-order.
struct Piece {
    core::sprite::Box box{};
    Position tile;
    float sub = 0.0f;
    friend bool operator==(const Piece&, const Piece&) = default;
};

// The pieces of a w-by-h sprite showing `box`, for the item at `index` of
// the stack on `tile`. The sprite's whole 32-pixel squares are taken row by
// row from the top left; each piece shows the part of `box` inside its
// square (squares it misses give no piece) and takes the tile it covers,
// counted back from the bottom-right square on `tile` and stopping at the
// world's edges. That corner piece keeps the item's own sub-order
// (64 + min(index, 15)); the others get 80, in front of what lies on their
// tiles.
std::vector<Piece> cut_pieces(const core::sprite::Box& box, float w, float h, Position tile, std::size_t index);

}  // namespace items::item
