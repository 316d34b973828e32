#pragma once
// A 2-D vector of floats: positions, sizes and offsets.

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

}  // namespace engine
