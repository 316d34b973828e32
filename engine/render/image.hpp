#pragma once
// An image on the CPU side: RGBA8 pixels in sRGB, top row first. The renderer
// uploads it when it is added or edited; drawn into, it is a render target.
#include "engine/asset/loader.hpp"
#include "engine/render/gl/sampler.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine::render {

class Image {
public:
    Image() = default;
    // All pixels zero (transparent black).
    Image(int width, int height);
    // `pixels` must hold width × height × 4 bytes.
    Image(int width, int height, std::vector<std::uint8_t> pixels);
    static Image filled(int width, int height, std::array<std::uint8_t, 4> rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    std::span<std::uint8_t> pixels_mut() { return pixels_; }
    std::span<std::uint8_t, 4> pixel_mut(int x, int y);
    // False once the pixels were released after an upload.
    bool has_pixels() const { return pixels_.size() == static_cast<std::size_t>(width_) * height_ * 4; }

    // New size with every pixel zero.
    void resize(int width, int height);

    // The sampler to draw it with; none: the renderer's default.
    std::optional<gl::SamplerDesc> sampler;
    // Keep the pixels in main memory after the upload. Off for images that
    // are only drawn, to save memory; then the pixels cannot be edited.
    bool keep_pixels = true;

    // Drops the pixels after an upload when `keep_pixels` is off.
    void release_pixels();
    // An image of the same size and settings holding these pixels, moved
    // out; this one keeps its size and settings but no pixels.
    Image take_pixels();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine::render

namespace engine::asset {

// PNG files (engine/render/image_loader.cpp).
template <>
struct AssetLoader<render::Image> {
    static render::Image load(std::vector<std::uint8_t> bytes, const std::string& path, const LoadSettings& settings);
};

}  // namespace engine::asset
