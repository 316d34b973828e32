#pragma once
// Draw order: every world sprite is flat, so which one covers which is
// decided by the z of its translation alone. Each world entity says on which
// tile it sits, in which depth band and at which sub-position inside the
// tile; the depth is computed from that relative to the player's view, so
// the spawning and moving code never deals in depths itself.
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

// The post-update set that turns DrawOrder into translation depths; writers
// of DrawOrder in post-update order themselves before it.
struct DrawOrderSet {
    static constexpr std::string_view name = "DrawOrderSet";
};

}  // namespace map::draw_order
