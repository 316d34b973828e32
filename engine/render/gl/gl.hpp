#pragma once
// OpenGL through libepoxy, and a move-only owner for GL object names.
#include <epoxy/gl.h>

#include <utility>

namespace engine::render::gl {

// Owns one GL object name and deletes it with `Delete` (a plain function so
// the owner stays one word).
template <void (*Delete)(GLuint)>
class Name {
public:
    Name() = default;
    explicit Name(GLuint id) : id_(id) {}
    ~Name() { reset(); }
    Name(Name&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    Name& operator=(Name&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    GLuint get() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset() {
        if (id_) Delete(id_);
        id_ = 0;
    }

private:
    GLuint id_ = 0;
};

namespace detail {
inline void delete_texture(GLuint id) { glDeleteTextures(1, &id); }
inline void delete_sampler(GLuint id) { glDeleteSamplers(1, &id); }
inline void delete_buffer(GLuint id) { glDeleteBuffers(1, &id); }
inline void delete_framebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
inline void delete_vertex_array(GLuint id) { glDeleteVertexArrays(1, &id); }
inline void delete_program(GLuint id) { glDeleteProgram(id); }
inline void delete_shader(GLuint id) { glDeleteShader(id); }
}  // namespace detail

using TextureName = Name<detail::delete_texture>;
using SamplerName = Name<detail::delete_sampler>;
using BufferName = Name<detail::delete_buffer>;
using FramebufferName = Name<detail::delete_framebuffer>;
using VertexArrayName = Name<detail::delete_vertex_array>;
using ProgramName = Name<detail::delete_program>;
using ShaderName = Name<detail::delete_shader>;

// Routes the driver's debug messages to the "engine::render" log target.
// Does nothing on a context without debug output.
void install_debug_output();

}  // namespace engine::render::gl
