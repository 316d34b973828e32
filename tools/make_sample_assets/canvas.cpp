/*
 * Draws small images in memory and saves them as PNG. Pixels lie row by row in one array, which
 * the drawing calls reach through bounds-checked writes, so shapes that hang over an edge are
 * clipped. Shapes replace what is under them, alpha included, while copying one canvas onto
 * another composites with alpha. The colour helpers and the noise are pure functions of their
 * arguments, so the same calls give the same picture.
 */
#include "tools/make_sample_assets/canvas.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace sample_assets {

namespace {
std::uint8_t clamp_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

// Positive amounts move each channel towards 255, negative ones towards 0, and alpha stays as it
// is. For a channel of 100, 0.5 gives 177.5, rounded to 178, and -0.5 gives 50.
Rgba shade(Rgba c, float amount) {
    auto f = [&](std::uint8_t v) {
        return amount >= 0 ? clamp_byte(v + (255 - v) * amount) : clamp_byte(v * (1 + amount));
    };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

// A t of 0 gives a and 1 gives b, alpha included; values beyond that range extrapolate until the
// clamp stops them.
Rgba mix(Rgba a, Rgba b, float t) {
    auto f = [&](std::uint8_t x, std::uint8_t y) { return clamp_byte(x + (y - x) * t); };
    return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b), f(a.a, b.a)};
}

// Hashes the coordinates and seed with wrapping unsigned arithmetic, so negative coordinates work
// too. Keeping 24 bits lets a float hold the value exactly, so the result is at least 0 and stays
// below 1.
float noise(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

Canvas::Canvas(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}

Rgba Canvas::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    return pixels_[std::size_t(y) * width_ + x];
}

void Canvas::set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[std::size_t(y) * width_ + x] = c;
}

void Canvas::blend(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Rgba& d = pixels_[std::size_t(y) * width_ + x];
    const float a = c.a / 255.0f;
    // Source-over compositing on colours that are not premultiplied: the channels are weighted by
    // alpha, then divided by the combined alpha. A channel of 200 at alpha 128 over an opaque 100
    // gives 150.
    const float out_a = a + d.a / 255.0f * (1 - a);
    // Two fully transparent pixels would otherwise divide by zero below.
    if (out_a <= 0) return;
    auto ch = [&](std::uint8_t s, std::uint8_t t) { return clamp_byte((s * a + t * (d.a / 255.0f) * (1 - a)) / out_a); };
    // The new pixel is built in full before it is assigned, so ch and d.a still read the old one.
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), clamp_byte(out_a * 255)};
}

void Canvas::fill(Rgba c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Canvas::fill_rect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) set(i, j, c);
}

void Canvas::rect_outline(int x, int y, int w, int h, Rgba c) {
    for (int i = x; i < x + w; ++i) {
        set(i, y, c);
        set(i, y + h - 1, c);
    }
    for (int j = y; j < y + h; ++j) {
        set(x, j, c);
        set(x + w - 1, j, c);
    }
}

void Canvas::fill_ellipse(float cx, float cy, float rx, float ry, Rgba c) {
    for (int y = static_cast<int>(cy - ry - 1); y <= static_cast<int>(cy + ry + 1); ++y)
        for (int x = static_cast<int>(cx - rx - 1); x <= static_cast<int>(cx + rx + 1); ++x) {
            // Tests the pixel's centre, hence the half: with cx 2 and rx 2 the widest rows cover
            // columns 0 to 3.
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) set(x, y, c);
        }
}

void Canvas::line(int x0, int y0, int x1, int y1, Rgba c) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Bresenham's error term, valid in all directions because dy is kept negative. From (0,0) to
    // (3,1) it sets (0,0), (1,0), (2,1) and (3,1).
    int err = dx + dy;
    while (true) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::draw(const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            if (src.opaque(x, y)) blend(dx + x, dy + y, src.at(x, y));
}

Canvas Canvas::mirrored() const {
    Canvas out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.set(width_ - 1 - x, y, at(x, y));
    return out;
}

void Canvas::outline(Rgba c) {
    // Neighbours are tested on the untouched copy; otherwise pixels just outlined would count as
    // shape and the outline would spread. Diagonal neighbours don't count.
    Canvas copy = *this;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (!copy.opaque(x, y) &&
                (copy.opaque(x - 1, y) || copy.opaque(x + 1, y) || copy.opaque(x, y - 1) || copy.opaque(x, y + 1)))
                set(x, y, c);
}

void write_png(const Canvas& canvas, const std::filesystem::path& path) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::vector<std::uint8_t> bytes;
    // The encoder hands over its output through this callback, which appends, so it may arrive in
    // several pieces.
    auto sink = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(sink, &bytes, canvas.width(), canvas.height(), 4, canvas.pixels().data(),
                                canvas.width() * 4))
        throw std::runtime_error("could not encode " + path.string());
    // Opened only after encoding has succeeded, so a failed encode leaves an existing file
    // untouched.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("could not write " + path.string());
}

}  // namespace sample_assets
