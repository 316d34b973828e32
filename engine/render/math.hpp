#pragma once
// The small amount of 2-D math the draw lists need.
#include "engine/math/rect.hpp"
#include "engine/math/vec2.hpp"

#include <cmath>

namespace engine::render {

using engine::Rect;
using engine::Vec2;

// x' = a·x + c·y + tx, y' = b·x + d·y + ty: a 2×2 linear part (columns (a, b)
// and (c, d)) and a translation.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static Affine2 translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    // Scale, then rotate counter-clockwise by `radians`, then translate.
    static Affine2 from_scale_rotation_translation(Vec2 scale, float radians, Vec2 t) {
        float cs = std::cos(radians), sn = std::sin(radians);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, t.x, t.y};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 apply_linear(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    friend bool operator==(const Affine2&, const Affine2&) = default;
};

}  // namespace engine::render
