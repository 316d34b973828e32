/*
 * Builds a centred rectangle from four corners and two triangles sharing the top-left to
 * bottom-right diagonal.
 */
#include "engine/render/mesh.hpp"

namespace engine::render {

Mesh Mesh::rectangle(float width, float height) {
    float hx = width / 2, hy = height / 2;
    return Mesh{{{{-hx, hy}, {0, 0}}, {{hx, hy}, {1, 0}}, {{hx, -hy}, {1, 1}}, {{-hx, -hy}, {0, 1}}},
                {0, 1, 2, 0, 2, 3}};
}

}  // namespace engine::render
