#pragma once
// A GL program built from one GLSL file holding both stages. The stages are
// split either by a line "//--- fragment" (vertex code above, fragment code
// below) or, without that marker, by compiling the whole file twice with
// VERTEX and then FRAGMENT defined, for `#ifdef VERTEX` / `#ifdef FRAGMENT`.
#include "engine/error/expected.hpp"
#include "engine/render/gl/gl.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::render::gl {

struct StageSources {
    std::string vertex;
    std::string fragment;
};

// The complete source of each stage: the file's `#version` line (or
// "#version 430 core" when it has none), the stage's define, `prelude`, then
// the file's code with `#line` set so that compiler messages name the file's
// own line numbers.
StageSources split_stages(std::string_view file_text, std::string_view prelude = {});

class Program {
public:
    Program() = default;
    // Compiles and links; the error names the program and the failing stage
    // and carries the driver's log.
    static Expected<Program> build(std::string_view name, std::string_view file_text, std::string_view prelude = {});
    static Expected<Program> load(const std::filesystem::path& path, std::string_view prelude = {});

    GLuint get() const { return name_.get(); }
    explicit operator bool() const { return static_cast<bool>(name_); }

private:
    ProgramName name_;
};

}  // namespace engine::render::gl
