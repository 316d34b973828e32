#pragma once
// A 2-D triangle mesh: positions in local units and texture coordinates with
// (0, 0) at the image's top-left corner.
#include "engine/render/math.hpp"

#include <cstdint>
#include <vector>

namespace engine::render {

struct MeshVertex {
    Vec2 position;
    Vec2 uv;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles

    // A width × height rectangle centred on the origin, the image upright.
    static Mesh rectangle(float width, float height);
};

}  // namespace engine::render
