#pragma once
// Plain value types shared by fonts, the glyph atlas and layout. They carry no
// behaviour so that render extraction can copy them without knowing FreeType.
#include "engine/math/vec2.hpp"
#include "engine/render/color.hpp"

#include <cstdint>

namespace engine::text {

// The engine's vector: text positions and sizes pass to rendering and the
// interface as they are.
using engine::Vec2;

// The render module's colour (linear RGBA, straight alpha): a span's colour
// reaches the glyph sprites as it is.
using render::Color;

// A rectangle of whole pixels inside an atlas page; y grows downwards.
struct PixelRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

enum class Smoothing : std::uint8_t {
    AntiAliased,  // 8-bit coverage
    None,         // monochrome: every pixel fully covered or empty
};

}  // namespace engine::text
