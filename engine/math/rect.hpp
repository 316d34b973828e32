#pragma once
// An axis-aligned rectangle: its top-left corner and size, in whatever units
// its user counts (image pixels, logical pixels).

namespace engine {

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
