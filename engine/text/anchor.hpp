#pragma once
// Placing a laid-out block relative to a world text's origin. World space has
// y pointing up; an anchor names the point of the block that sits on the
// origin, from (-0.5, -0.5) (bottom-left) to (0.5, 0.5) (top-right).
#include "engine/text/layout.hpp"
#include "engine/text/types.hpp"

#include <optional>

namespace engine::text {

struct Anchor {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Anchor&, const Anchor&) = default;
};

namespace anchors {
inline constexpr Anchor top_left{-0.5f, 0.5f};
inline constexpr Anchor top_center{0.0f, 0.5f};
inline constexpr Anchor top_right{0.5f, 0.5f};
inline constexpr Anchor center_left{-0.5f, 0.0f};
inline constexpr Anchor center{0.0f, 0.0f};
inline constexpr Anchor center_right{0.5f, 0.0f};
inline constexpr Anchor bottom_left{-0.5f, -0.5f};
inline constexpr Anchor bottom_center{0.0f, -0.5f};
inline constexpr Anchor bottom_right{0.5f, -0.5f};
}  // namespace anchors

// Optional box of a world text in logical pixels; an unset side takes the
// laid-out size.
struct TextBounds {
    std::optional<float> width;
    std::optional<float> height;
};

// The size the anchor refers to: the bounds where set, else the layout's size.
inline Vec2 anchored_size(const TextLayout& layout, const TextBounds& bounds) {
    return {bounds.width.value_or(layout.size.x), bounds.height.value_or(layout.size.y)};
}

// Where the block's top-left corner lies relative to the origin, y up.
inline Vec2 anchored_top_left(Anchor anchor, Vec2 size) {
    return {(-0.5f - anchor.x) * size.x, (0.5f - anchor.y) * size.y};
}

}  // namespace engine::text
