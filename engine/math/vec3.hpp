#pragma once
// A 3-D vector of floats. In the 2-D world, x and y are the plane and z is
// the draw depth (larger z is drawn in front).
#include "engine/math/vec2.hpp"

namespace engine {

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    Vec2 truncate() const { return {x, y}; }
    friend bool operator==(const Vec3&, const Vec3&) = default;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
};

}  // namespace engine
