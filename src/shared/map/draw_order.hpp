#pragma once
// What a world entity says of its depth: the tile it is drawn on, its band
// within the floor and its order inside the tile cell. The map's draw order
// (map/draw_order.hpp) turns it into the translation's z.
#include "src/map/position.hpp"

#include <cstdint>
#include <string_view>

namespace map::draw_order {

struct DrawOrder {
    // Depth band within a floor: 0 ground and borders, 1 everything else.
    std::uint32_t layer = 0;
    // Order inside the tile cell, 0 to 255; larger is in front.
    float sub = 0.0f;
    // The tile whose cell the entity occupies: for a moving thing the tile it
    // is drawn on now, not necessarily its logical position.
    position::Position tile;

    friend bool operator==(const DrawOrder&, const DrawOrder&) = default;
};

// Sub-orders of the writers outside the item drawing (which has its own
// classes): n is min(stack slot, 15).
inline constexpr float kSubHoverOutline = 96.0f;
inline constexpr float kSubEffect = 144.0f;
inline constexpr float kSubMissile = 176.0f;

// The post-update set that turns DrawOrder into translation depths; writers
// of DrawOrder in post-update order themselves before it.
struct DrawOrderSet {
    static constexpr std::string_view name = "DrawOrderSet";
};

}  // namespace map::draw_order
