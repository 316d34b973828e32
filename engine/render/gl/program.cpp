/*
 * Builds a linked GL program from a single text holding both shader stages. The text is cut at a
 * marker line, each part is given a header with version, stage define and shared prelude, and the
 * two are compiled and linked. Any step that fails returns an error with the shader's name, and
 * GL's log where there is one. Line directives keep the numbers in those logs equal to the lines
 * of the original file.
 */
#include "engine/render/gl/program.hpp"

#include <fmt/format.h>

#include <algorithm>

#include <fstream>
#include <sstream>

namespace engine::render::gl {

namespace {

constexpr std::string_view kFragmentMarker = "//--- fragment";

// Carriage returns go too, so files with CRLF line ends still match the marker. The newline itself
// is cut off by the callers.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

struct Line {
    std::size_t begin;  // offset of the line's first character
    std::size_t end;    // offset just past the line's newline (or the text's end)
};

// For "ab\ncd", begin 0 gives {0, 3} and begin 3 gives {3, 5}: the last line may lack a newline.
Line line_at(std::string_view text, std::size_t begin) {
    std::size_t nl = text.find('\n', begin);
    return {begin, nl == std::string_view::npos ? text.size() : nl + 1};
}

int count_lines(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The version must lead, since GLSL accepts no other code before it; that is why the define and
// prelude cannot simply be put in front of the file.
std::string compose(std::string_view version, std::string_view define, std::string_view prelude,
                    std::string_view body, int first_line) {
    std::string out;
    out.reserve(version.size() + prelude.size() + body.size() + 64);
    out += version;
    out += '\n';
    out += "#define ";
    out += define;
    out += '\n';
    out += prelude;
    // Without this newline the #line directive would be glued to the prelude's last line.
    if (!prelude.empty() && prelude.back() != '\n') out += '\n';
    out += fmt::format("#line {}\n", first_line);
    out += body;
    return out;
}

}  // namespace

StageSources split_stages(std::string_view text, std::string_view prelude) {
    // GLSL allows only blank and comment lines before #version.
    std::string version = "#version 430 core";
    std::size_t body_begin = 0;
    int body_line = 1;
    for (std::size_t pos = 0; pos < text.size();) {
        Line l = line_at(text, pos);
        std::string_view content = trim(text.substr(l.begin, l.end - l.begin - (l.end > l.begin && text[l.end - 1] == '\n')));
        // The marker is itself a // comment, so it needs its own test or the search would run past
        // it into the fragment stage.
        if (content.empty() || (content.starts_with("//") && content != kFragmentMarker)) {
            pos = l.end;
            continue;
        }
        if (content.starts_with("#version")) {
            version = std::string(content);
            body_begin = l.end;
            body_line = count_lines(text.substr(0, l.end)) + 1;
        }
        break;
    }
    std::string_view body = text.substr(body_begin);

    for (std::size_t pos = 0; pos < body.size();) {
        Line l = line_at(body, pos);
        std::string_view content = trim(body.substr(l.begin, l.end - l.begin - (body[l.end - 1] == '\n')));
        if (content == kFragmentMarker) {
            std::string_view vertex = body.substr(0, l.begin);
            std::string_view fragment = body.substr(l.end);
            int fragment_line = body_line + count_lines(body.substr(0, l.end));
            return {compose(version, "VERTEX", prelude, vertex, body_line),
                    compose(version, "FRAGMENT", prelude, fragment, fragment_line)};
        }
        pos = l.end;
    }
    // Without a marker both stages get the whole body and select their code by the VERTEX or
    // FRAGMENT define.
    return {compose(version, "VERTEX", prelude, body, body_line),
            compose(version, "FRAGMENT", prelude, body, body_line)};
}

namespace {

// The info log of a shader or program, read with the matching GL getters.
template <typename GetIv, typename GetLog>
std::string info_log(GLuint id, GetIv get_iv, GetLog get_log) {
    GLint length = 0;
    get_iv(id, GL_INFO_LOG_LENGTH, &length);
    // GL's length includes the terminator and is 0 when there is no log; at least one character
    // keeps the buffer valid for c_str either way.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    get_log(id, length, nullptr, log.data());
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

std::string shader_log(GLuint shader) { return info_log(shader, glGetShaderiv, glGetShaderInfoLog); }
std::string program_log(GLuint program) { return info_log(program, glGetProgramiv, glGetProgramInfoLog); }

Expected<ShaderName> compile(GLenum stage, const std::string& source, std::string_view name) {
    ShaderName shader(glCreateShader(stage));
    const char* text = source.c_str();
    glShaderSource(shader.get(), 1, &text, nullptr);
    glCompileShader(shader.get());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log is read while `shader` still owns the object; returning deletes it.
        return Error{fmt::format("shader \"{}\": the {} stage does not compile:\n{}", name,
                                                    stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
                                                    shader_log(shader.get()))};
    }
    return shader;
}

}  // namespace

Expected<Program> Program::build(std::string_view name, std::string_view file_text, std::string_view prelude) {
    StageSources sources = split_stages(file_text, prelude);
    auto vertex = compile(GL_VERTEX_SHADER, sources.vertex, name);
    // The first failing stage ends the build, so a broken vertex stage hides errors in the
    // fragment stage.
    if (!vertex) return Error{vertex.error()};
    auto fragment = compile(GL_FRAGMENT_SHADER, sources.fragment, name);
    if (!fragment) return Error{fragment.error()};

    Program program;
    program.name_ = ProgramName(glCreateProgram());
    GLuint id = program.name_.get();
    glAttachShader(id, vertex.value().get());
    glAttachShader(id, fragment.value().get());
    glLinkProgram(id);
    // GL keeps a deleted shader alive while it is attached. Detaching lets both go when their
    // owners leave scope; the linked program no longer needs them.
    glDetachShader(id, vertex.value().get());
    glDetachShader(id, fragment.value().get());
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        return Error{fmt::format("shader \"{}\" does not link:\n{}", name, program_log(id))};
    }
    return program;
}

Expected<Program> Program::load(const std::filesystem::path& path, std::string_view prelude) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{fmt::format("shader \"{}\": cannot read the file", path.string())};
    std::ostringstream text;
    text << in.rdbuf();
    // The path doubles as the shader's name in error messages.
    return build(path.string(), text.str(), prelude);
}

}  // namespace engine::render::gl
