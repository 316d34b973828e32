#pragma once
// A 2-D vector of floats: positions, sizes and offsets, with the arithmetic
// game code needs (component-wise sums and differences, scaling by a number,
// length and dot product). Component-wise products of two vectors are spelled
// out (`mul`), so a scale is never mistaken for a dot product.
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;

    friend bool operator==(const Vec2&, const Vec2&) = default;
    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
    friend constexpr Vec2 operator*(float k, Vec2 a) { return {a.x * k, a.y * k}; }
    friend constexpr Vec2 operator/(Vec2 a, float k) { return {a.x / k, a.y / k}; }
    constexpr Vec2& operator+=(Vec2 b) { return *this = *this + b; }
    constexpr Vec2& operator-=(Vec2 b) { return *this = *this - b; }
    constexpr Vec2& operator*=(float k) { return *this = *this * k; }
    constexpr Vec2& operator/=(float k) { return *this = *this / k; }

    // Component-wise product (a size scaled per axis).
    constexpr Vec2 mul(Vec2 b) const { return {x * b.x, y * b.y}; }
    constexpr float dot(Vec2 b) const { return x * b.x + y * b.y; }
    constexpr float length_squared() const { return dot(*this); }
    float length() const { return std::hypot(x, y); }
    float distance(Vec2 b) const { return (*this - b).length(); }
};

}  // namespace engine
