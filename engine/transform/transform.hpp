#pragma once
// Where an entity sits: `Transform` is its placement relative to its parent
// (or to the world for a root), `GlobalTransform` its placement in the world,
// computed by the transform propagation in post-update
// (`TransformPropagateSet`). Write `Transform`; read `GlobalTransform`.
//
// The world is 2-D with a draw depth: the plane is (x, y), y pointing up,
// and z orders drawing (larger z in front). Rotation is about the z axis in
// radians, counter-clockwise. Scale applies to the plane only: depth offsets
// of children add up unscaled, so a scaled interface plate keeps its layers
// in the same order at the same depths.
//
//   global.affine = parent.affine × local.affine   (scale, then rotate, then translate)
//   global.z      = parent.z + local.translation.z
//
// An entity whose parent has no transform is placed as a root (global =
// local). Inserting a Transform inserts a GlobalTransform with it
// (TransformPlugin).
#include "engine/math/vec2.hpp"
#include "engine/math/vec3.hpp"

#include <cmath>

namespace engine {

// x' = a·x + c·y + tx, y' = b·x + d·y + ty: a 2×2 linear part with columns
// (a, b) and (c, d), then a translation.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    // Scale, then rotate counter-clockwise by `radians`, then translate.
    static Affine2 from_scale_rotation_translation(Vec2 scale, float radians, Vec2 t) {
        // Most things are not rotated; skip the trigonometry for them.
        if (radians == 0) return {scale.x, 0, 0, scale.y, t.x, t.y};
        const float cs = std::cos(radians), sn = std::sin(radians);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, t.x, t.y};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 apply_linear(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // This transform applied after `inner`: (this × inner)(p) = this(inner(p)).
    Affine2 operator*(const Affine2& inner) const {
        const Vec2 t = apply({inner.tx, inner.ty});
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,
                a * inner.c + c * inner.d, b * inner.c + d * inner.d, t.x, t.y};
    }
    friend bool operator==(const Affine2&, const Affine2&) = default;
};

struct Transform {
    Vec3 translation;
    float rotation = 0;  // radians, counter-clockwise
    Vec2 scale{1, 1};

    static Transform from_xyz(float x, float y, float z) { return Transform{{x, y, z}}; }
    static Transform from_translation(Vec3 t) { return Transform{t}; }
    Transform with_rotation(float radians) const {
        Transform t = *this;
        t.rotation = radians;
        return t;
    }
    Transform with_scale(Vec2 s) const {
        Transform t = *this;
        t.scale = s;
        return t;
    }
    Affine2 affine() const {
        return Affine2::from_scale_rotation_translation(scale, rotation, translation.truncate());
    }
    friend bool operator==(const Transform&, const Transform&) = default;
};

struct GlobalTransform {
    Affine2 affine;
    float z = 0;

    static GlobalTransform from(const Transform& t) { return {t.affine(), t.translation.z}; }
    // The world placement of a child placed by `local` under this one.
    GlobalTransform mul(const Transform& local) const { return {affine * local.affine(), z + local.translation.z}; }

    Vec3 translation() const { return {affine.tx, affine.ty, z}; }
    // A point of the entity's own space in the world (plane only).
    Vec2 transform_point(Vec2 p) const { return affine.apply(p); }
    friend bool operator==(const GlobalTransform&, const GlobalTransform&) = default;
};

}  // namespace engine
