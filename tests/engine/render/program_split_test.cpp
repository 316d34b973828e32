/*
 * Checks how one GLSL source becomes a vertex and a fragment source, each with #version first,
 * then its define, any prelude and a #line directive.
 */
#include "engine/render/gl/program.hpp"

#include <gtest/gtest.h>

namespace {

using engine::render::gl::split_stages;

TEST(SplitStages, IfdefFileIsCompiledOncePerStageWithItsDefine) {
    auto s = split_stages("#version 430 core\nvoid a();\n", "// prelude\n");
    EXPECT_EQ(s.vertex, "#version 430 core\n#define VERTEX\n// prelude\n#line 2\nvoid a();\n");
    EXPECT_EQ(s.fragment, "#version 430 core\n#define FRAGMENT\n// prelude\n#line 2\nvoid a();\n");
}

TEST(SplitStages, MarkerSplitsTheFileAndKeepsLineNumbers) {
    auto s = split_stages("\n#version 450 core\nvoid v();\n//--- fragment\nvoid f();\n");
    EXPECT_EQ(s.vertex, "#version 450 core\n#define VERTEX\n#line 3\nvoid v();\n");
    EXPECT_EQ(s.fragment, "#version 450 core\n#define FRAGMENT\n#line 5\nvoid f();\n");
}

TEST(SplitStages, FileWithoutVersionGetsGlsl430) {
    auto s = split_stages("// comment\nvoid v();\n");
    EXPECT_EQ(s.vertex, "#version 430 core\n#define VERTEX\n#line 1\n// comment\nvoid v();\n");
}

}  // namespace
