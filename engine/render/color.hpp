#pragma once
// Colours are kept in linear RGB with straight alpha, the space in which the
// GPU blends; `srgb` converts from the usual sRGB notation.
#include <cmath>
#include <cstdint>

namespace engine::render {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color linear(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
    static Color srgb(float r, float g, float b, float a = 1) {
        return {srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b), a};
    }
    static Color srgb_u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return srgb(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color transparent() { return {0, 0, 0, 0}; }

    static float srgb_to_linear(float c) {
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace engine::render
