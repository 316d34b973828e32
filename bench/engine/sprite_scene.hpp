#pragma once
// The scene of the sprite-drawing benchmarks: many instances of one material
// whose shader reads each instance's record by mesh tag, as the game's
// creature and item materials do, spread over a game-sized view with the
// draw-order depths of a busy map. A header, so it makes no benchmark itself.
#include "engine/render/camera.hpp"

#include <cstddef>
#include <random>
#include <string_view>
#include <vector>

namespace bench_scene {

inline constexpr std::string_view kRecordShader = R"(#version 430 core
struct Record { vec4 color; vec2 offset; vec2 unused; };
layout(std430, binding = 3) readonly buffer Records { Record records[]; };
#ifdef VERTEX
out vec4 tint;
void main() {
    Record r = records[instance_mesh_tag];
    gl_Position = camera_to_clip(mesh_to_camera(vertex_position) + r.offset);
    tint = r.color;
}
#endif
#ifdef FRAGMENT
in vec4 tint;
out vec4 color;
void main() { color = tint; }
#endif
)";
// The storage-buffer binding and the size of one record of that shader.
inline constexpr unsigned kRecordBinding = 3;
inline constexpr std::size_t kRecordBytes = 32;

// A projection deep enough for every draw-order depth of a busy map.
inline void cover_map_depths(engine::render::OrthographicProjection& projection) {
    projection.near = -4866048;
    projection.far = 4866048;
}

struct Placement {
    float x = 0, y = 0, z = 0;
};

// `count` places over a 480 × 352 view with many distinct z values up to
// about 4.9 million; the same on every run.
inline std::vector<Placement> busy_map_placements(std::size_t count) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> x(-240, 240), y(-176, 176);
    std::uniform_int_distribution<int> cell(0, 19007), sub(0, 255);
    std::vector<Placement> places(count);
    for (auto& p : places) {
        p.x = x(rng);
        p.y = y(rng);
        p.z = static_cast<float>(cell(rng) * 256 + sub(rng));
    }
    return places;
}

}  // namespace bench_scene
