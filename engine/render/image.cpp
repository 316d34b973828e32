/*
 * Keeps an image's size and its RGBA8 bytes on the CPU, row by row with four bytes per pixel. The
 * buffer can be emptied while the size stays, either by releasing it or by moving it into another
 * image; resizing fills it again with zeros.
 */
#include "engine/render/image.hpp"

#include <cassert>
#include <stdexcept>

namespace engine::render {

Image::Image(int width, int height) { resize(width, height); }

Image::Image(int width, int height, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    if (width < 0 || height < 0 || pixels_.size() != static_cast<std::size_t>(width) * height * 4) {
        throw std::invalid_argument("image pixels do not match its size");
    }
}

Image Image::filled(int width, int height, std::array<std::uint8_t, 4> rgba) {
    Image image(width, height);
    for (std::size_t i = 0; i < image.pixels_.size(); i += 4) {
        for (std::size_t c = 0; c < 4; ++c) image.pixels_[i + c] = rgba[c];
    }
    return image;
}

std::span<std::uint8_t, 4> Image::pixel_mut(int x, int y) {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    // In an image 10 wide, pixel (3, 2) starts at byte (2 × 10 + 3) × 4 = 92. The pixels must
    // still be held.
    std::size_t offset = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return std::span<std::uint8_t, 4>(pixels_.data() + offset, 4);
}

void Image::resize(int width, int height) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative image size");
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

Image Image::take_pixels() {
    Image out;
    out.width_ = width_;
    out.height_ = height_;
    out.pixels_.swap(pixels_);
    out.sampler = sampler;
    out.keep_pixels = keep_pixels;
    return out;
}

void Image::release_pixels() {
    // Swapping with an empty temporary gives the memory back, which clear() would keep as
    // capacity.
    if (!keep_pixels) std::vector<std::uint8_t>().swap(pixels_);
}

}  // namespace engine::render
