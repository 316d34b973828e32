#include "engine/render/gl/buffer.hpp"

namespace engine::render::gl {

Buffer::Buffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    name_ = BufferName(id);
}

void Buffer::replace(std::span<const std::byte> bytes, GLenum usage) {
    // Binding to the copy-write point leaves the vertex array's element
    // binding and the indexed binding points alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_.get());
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), usage);
    size_ = bytes.size();
}

VertexArray::VertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    name_ = VertexArrayName(id);
}

}  // namespace engine::render::gl
