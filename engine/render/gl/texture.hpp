#pragma once
// 2-D RGBA8 textures (sRGB-encoded storage, so sampling yields linear values
// and drawing into them encodes again) and framebuffers that draw into them.
#include "engine/render/gl/gl.hpp"

#include <cstdint>
#include <span>

namespace engine::render::gl {

class Texture2D {
public:
    Texture2D() = default;
    // `pixels`: width × height × 4 bytes, top row first; empty gives zeros.
    Texture2D(int width, int height, std::span<const std::uint8_t> pixels);

    // Replaces the whole content (same size).
    void upload(std::span<const std::uint8_t> pixels);
    // New size, content zeros (or `pixels`). The GL name stays the same, so
    // framebuffers and bindings keep pointing at it.
    void resize(int width, int height, std::span<const std::uint8_t> pixels = {});

    GLuint get() const { return name_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    TextureName name_;
    int width_ = 0;
    int height_ = 0;
};

class Framebuffer {
public:
    Framebuffer() = default;
    explicit Framebuffer(const Texture2D& colour);
    // Re-attaches after the texture was resized.
    void attach(const Texture2D& colour);
    GLuint get() const { return name_.get(); }

private:
    FramebufferName name_;
};

}  // namespace engine::render::gl
