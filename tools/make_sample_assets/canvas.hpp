#pragma once
// A small RGBA canvas with the handful of drawing operations the sample art
// needs. Everything is integer or fixed-seed arithmetic, so the same program
// always draws the same pixels.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sample_assets {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

constexpr Rgba rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) { return {r, g, b, a}; }

// Brightens (amount > 0) or darkens (amount < 0) a colour by a fraction.
Rgba shade(Rgba c, float amount);
// Linear mix of two colours, t from 0 (a) to 1 (b).
Rgba mix(Rgba a, Rgba b, float t);
// A reproducible value in [0, 1) for a position and a seed.
float noise(int x, int y, std::uint32_t seed);

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba at(int x, int y) const;
    bool opaque(int x, int y) const { return at(x, y).a != 0; }

    // Writes a pixel; positions outside the canvas are ignored.
    void set(int x, int y, Rgba c);
    // Draws a colour over the pixel by its alpha.
    void blend(int x, int y, Rgba c);
    void fill(Rgba c);
    void fill_rect(int x, int y, int w, int h, Rgba c);
    void rect_outline(int x, int y, int w, int h, Rgba c);
    void fill_ellipse(float cx, float cy, float rx, float ry, Rgba c);
    void line(int x0, int y0, int x1, int y1, Rgba c);
    // Copies the opaque pixels of `src` with its top-left at (dx, dy).
    void draw(const Canvas& src, int dx, int dy);
    Canvas mirrored() const;
    // Rings every shape with `c`: transparent pixels next to an opaque one.
    void outline(Rgba c);

    const std::vector<Rgba>& pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// Writes the canvas as a PNG, creating missing folders. Throws on failure.
void write_png(const Canvas& canvas, const std::filesystem::path& path);

}  // namespace sample_assets
