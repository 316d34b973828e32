#pragma once
// Writing read-back pixels to a PNG file (screenshots, test pictures).
#include "engine/error/expected.hpp"

#include <cstdint>
#include <filesystem>
#include <span>

namespace engine::render {

// `pixels`: RGBA8, top row first, width × height × 4 bytes.
Result write_png(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> pixels);

}  // namespace engine::render
