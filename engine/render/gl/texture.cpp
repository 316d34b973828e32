/*
 * Allocates and fills single-level sRGB textures and attaches them to framebuffers. Construction
 * and resizing share one helper that specifies the storage anew, while upload only overwrites
 * storage that already exists. These calls leave their texture or framebuffer bound, so the
 * caller's earlier binding of that target is lost.
 */
#include "engine/render/gl/texture.hpp"

#include "engine/log/log.hpp"

#include <vector>

namespace engine::render::gl {

namespace {
void specify(GLuint texture, int width, int height, std::span<const std::uint8_t> pixels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows carry no padding. With an alignment of 8 left over from elsewhere, GL would step 16
    // bytes over the 12-byte rows of a texture 3 wide.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> zeros;
    const void* data = pixels.data();
    if (pixels.empty()) {
        // A null pointer would leave the texture's content undefined, so an empty span becomes
        // real zeros, 16 bytes for 2×2.
        zeros.assign(static_cast<std::size_t>(width) * height * 4, 0);
        data = zeros.data();
    }
    // Rows go in top first: every target keeps its top row at t = 0, drawn
    // images included, so uploaded and drawn images are sampled alike.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
}
}  // namespace

Texture2D::Texture2D(int width, int height, std::span<const std::uint8_t> pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    name_ = TextureName(id);
    glBindTexture(GL_TEXTURE_2D, id);
    // One level only; sampler objects carry the filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000; with a mipmapping filter, a texture holding only level 0
    // would then be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    resize(width, height, pixels);
}

void Texture2D::upload(std::span<const std::uint8_t> pixels) {
    glBindTexture(GL_TEXTURE_2D, name_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL takes only the pointer, so the span must hold width_ × height_ × 4 bytes.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

void Texture2D::resize(int width, int height, std::span<const std::uint8_t> pixels) {
    width_ = width;
    height_ = height;
    specify(name_.get(), width, height, pixels);
}

Framebuffer::Framebuffer(const Texture2D& colour) {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    name_ = FramebufferName(id);
    attach(colour);
}

void Framebuffer::attach(const Texture2D& colour) {
    glBindFramebuffer(GL_FRAMEBUFFER, name_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.get(), 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log::target("engine::render")->error("render target {}x{} is incomplete ({:#x})", colour.width(),
                                             colour.height(), status);
    }
}

}  // namespace engine::render::gl
