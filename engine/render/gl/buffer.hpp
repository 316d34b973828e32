#pragma once
// GL buffers (vertex, index, uniform, shader storage) and vertex arrays.
#include "engine/render/gl/gl.hpp"

#include <cstddef>
#include <span>

namespace engine::render::gl {

class Buffer {
public:
    Buffer();
    // Replaces the whole content; the buffer takes the new size. The old
    // storage is orphaned, so draws still reading it are not stalled.
    void replace(std::span<const std::byte> bytes, GLenum usage = GL_DYNAMIC_DRAW);
    GLuint get() const { return name_.get(); }
    std::size_t size() const { return size_; }

private:
    BufferName name_;
    std::size_t size_ = 0;
};

class VertexArray {
public:
    VertexArray();
    GLuint get() const { return name_.get(); }

private:
    VertexArrayName name_;
};

}  // namespace engine::render::gl
