/*
 * Checks that a span of pixels fits its stated size and has stb encode it as a PNG; either failure
 * returns an Error naming the path.
 */
#include "engine/render/screenshot.hpp"

#include <fmt/format.h>

// Static, so that another part of the program may carry its own copy.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine::render {

Result write_png(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> pixels) {
    // Signs are tested first, so the cast never sees a negative; a 2×3 image must hold exactly 24
    // bytes.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height * 4) {
        return Error{fmt::format("cannot write {}: {} bytes are not a {}x{} RGBA image", path.string(),
                                        pixels.size(), width, height)};
    }
    if (!stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), width * 4)) {
        return Error{fmt::format("cannot write {}", path.string())};
    }
    return {};
}

}  // namespace engine::render
