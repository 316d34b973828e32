/*
 * Passes messages from the OpenGL driver to the engine log, at a level chosen by severity. The
 * installer needs a current context and registers the callback there.
 */
#include "engine/log/log.hpp"
#include "engine/render/gl/gl.hpp"

namespace engine::render::gl {

namespace {

void GLAPIENTRY on_debug_message(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                 const GLchar* message, const void*) {
    // Compiler messages reach the log once, with the shader's name, through
    // the program's own error.
    if (source == GL_DEBUG_SOURCE_SHADER_COMPILER) return;
    static auto logger = log::target("engine::render");
    // A negative length means the message ends at its null terminator; otherwise the length is
    // given without it.
    std::string_view text(message, length < 0 ? std::char_traits<char>::length(message) : length);
    switch (severity) {
        case GL_DEBUG_SEVERITY_HIGH: logger->error("GL {:#x}/{}: {}", type, id, text); break;
        case GL_DEBUG_SEVERITY_MEDIUM: logger->warn("GL {:#x}/{}: {}", type, id, text); break;
        case GL_DEBUG_SEVERITY_LOW: logger->debug("GL {:#x}/{}: {}", type, id, text); break;
        // Notifications, the lowest severity, end up here.
        default: logger->trace("GL {:#x}/{}: {}", type, id, text); break;
    }
}

}  // namespace

void install_debug_output() {
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    if (!(flags & GL_CONTEXT_FLAG_DEBUG_BIT)) return;
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output runs the callback inside the GL call that caused it, so a breakpoint
    // there shows the culprit on the stack.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(on_debug_message, nullptr);
}

}  // namespace engine::render::gl
