#include "src/agent/hud.hpp"

#include <algorithm>
#include <cmath>

namespace agent::hud {

void resize_hud_fill(engine::Query<engine::Mut<engine::ui::Node>, const HudBar&, engine::Changed<HudBar>> bars) {
    for (auto [node, bar] : bars) {
        const float ratio = std::isnan(bar.ratio) ? 0.0f : std::clamp(bar.ratio, 0.0f, 1.0f);
        const engine::ui::Val width = engine::ui::Val::percent(ratio * 100.0f);
        if (node.get().width != width) node.edit().width = width;
    }
}

}  // namespace agent::hud
