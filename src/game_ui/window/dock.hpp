#pragma once
// Shared lookups of the window systems: docks by id, and node geometry in
// logical pixels.
#include "engine/ecs/ecs.hpp"
#include "engine/ui/node.hpp"
#include "src/shared/game_ui/window.hpp"

#include <optional>

namespace game_ui::window {

using DockQuery = engine::Query<Entity, const UIWindowDock&>;

// The first dock carrying `id`. None when no dock does: every window's
// dock_id names its parent dock, so a miss means the dock went away, and
// callers then leave the dock alone.
std::optional<Entity> find_dock(const DockQuery& docks, DockId id);

inline float logical_height(const engine::ui::ComputedNode& node) {
    return node.size.y * node.inverse_scale_factor;
}

// The drawn centre of a node, logical pixels.
inline Vec2 logical_center(const engine::ui::UiGlobalTransform& global, const engine::ui::ComputedNode& node) {
    return {global.center.x * node.inverse_scale_factor, global.center.y * node.inverse_scale_factor};
}

// A node's height in logical pixels: its pixel value when it has one, else
// what layout made of it.
inline float pixel_height_or_laid_out(const engine::ui::Node& style, const engine::ui::ComputedNode& node) {
    return style.height.kind == Val::Kind::Px ? style.height.value : logical_height(node);
}

}  // namespace game_ui::window
