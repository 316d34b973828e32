#pragma once
// Asset types that are plain data: shader source, storage-buffer bytes,
// fonts and grid texture-atlas layouts. Images and meshes are the render
// area's.
#include "engine/math/rect.hpp"
#include "engine/math/vec2.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::text {
class Font;
}

namespace engine::asset {

// One GLSL file holding both stages (see Renderer::add_shader).
struct Shader {
    std::string name;  // the asset path, for error messages
    std::string source;
};

// Bytes for a read-only storage buffer; replace the asset to replace them.
struct StorageBuffer {
    std::vector<std::byte> bytes;
};

// A loaded font face, used from the main thread only.
struct FontAsset {
    std::shared_ptr<text::Font> font;
};

// Cells of an image laid out as a grid: `columns` × `rows` cells of
// `cell_size` pixels, `padding` pixels between cells, the first cell
// `offset` pixels from the image's top-left corner. Cells are numbered row
// by row from the top-left.
struct TextureAtlasLayout {
    Vec2 cell_size;
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
    Vec2 padding;
    Vec2 offset;

    static TextureAtlasLayout from_grid(Vec2 cell_size, std::uint32_t columns, std::uint32_t rows,
                                        Vec2 padding = {}, Vec2 offset = {}) {
        return {cell_size, columns, rows, padding, offset};
    }
    std::uint32_t len() const { return columns * rows; }
    // The cell's rectangle in image pixels; none past the last cell.
    std::optional<Rect> cell(std::uint32_t index) const {
        if (columns == 0 || index >= len()) return std::nullopt;
        const std::uint32_t col = index % columns, row = index / columns;
        return Rect{offset.x + col * (cell_size.x + padding.x), offset.y + row * (cell_size.y + padding.y),
                    cell_size.x, cell_size.y};
    }
};

}  // namespace engine::asset
