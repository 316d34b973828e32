#pragma once
// Plain value types shared by fonts, the glyph atlas and layout. They carry no
// behaviour so that render extraction can copy them without knowing FreeType.
#include <cstdint>

namespace engine::text {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// Linear RGBA, straight (not premultiplied) alpha.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend bool operator==(const Color&, const Color&) = default;
};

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
