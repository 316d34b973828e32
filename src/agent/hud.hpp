#pragma once
// Bars that show a ratio (a creature's health or mana, a skill's progress):
// the fill entity carries HudBar, and a system sizes it from the ratio
// whenever the ratio changes.
#include "engine/ecs/ecs.hpp"
#include "engine/ui/node.hpp"

namespace agent::hud {

// The fill ratio of a bar, normally 0 to 1 (1 is full).
struct HudBar {
    float ratio = 0;
    friend bool operator==(const HudBar&, const HudBar&) = default;
};

// An interface-node bar whose HudBar was added or changed is ratio × 100 %
// of its parent's width: held to 0..100 %, and empty for a ratio that is
// not a number.
void resize_hud_fill(engine::Query<engine::Mut<engine::ui::Node>, const HudBar&, engine::Changed<HudBar>> bars);

}  // namespace agent::hud
