#pragma once
// The two numbering rules shared by the drawing code, the shaders and the
// interface icons: the cell of a sheet that a sprite id names, and the entry
// of a group's sprite id list that a frame names.
#include "src/shared/core/sprite_group.hpp"

#include <cstdint>

namespace core::sprite {

struct SheetInfo;

struct Cell {
    std::uint32_t column = 0;
    std::uint32_t row = 0;  // counted from the top of the image
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Cells are numbered row by row from the top-left corner. A grid without
// columns has only column 0.
constexpr Cell sprite_cell(std::uint32_t sprite_id, std::uint32_t columns) {
    if (columns == 0) return {0, sprite_id};
    return {sprite_id % columns, sprite_id / columns};
}
// The sheet's column count is its grid width truncated to a whole number.
Cell sprite_cell(std::uint32_t sprite_id, const SheetInfo& sheet);

// A frame: animation phase, pattern position and layer.
struct Frame {
    std::uint32_t phase = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t z = 0;
    std::uint32_t layer = 0;
};

// Position of the frame in the group's sprite id list, in wrapping 32-bit
// arithmetic: layers × (((phase × pz + z) × py + y) × px + x) + layer.
constexpr std::uint32_t frame_index(const SpriteGroup& g, const Frame& f) {
    return g.layers * (((f.phase * g.pattern_z + f.z) * g.pattern_y + f.y) * g.pattern_x + f.x) + f.layer;
}

// The frame's sprite id, or 0 when its index lies past the end of the list.
inline std::uint32_t frame_sprite_id(const SpriteGroup& g, const Frame& f) {
    const std::uint32_t index = frame_index(g, f);
    return index < g.sprite_ids.size() ? g.sprite_ids[index] : 0;
}

}  // namespace core::sprite
