/*
 * Builds the bare root node of a docked window at a fixed size, with Index 0 and no parent, so the
 * caller attaches it to the dock.
 */
#include "src/shared/game_ui/docked_window.hpp"

#include "src/shared/game_ui/style.hpp"

#include "engine/ui/node.hpp"

namespace game_ui::window {

engine::Entity spawn_docked_window_root(engine::Commands& commands, WindowId id, DockId dock_id, float width,
                                        float height) {
    using engine::ui::Val;
    engine::ui::Node node;
    node.left = Val::px(-2);
    node.width = Val::px(width);
    node.height = Val::px(height);
    // The minimum equals the height, so a crowded column cannot squeeze the window.
    node.min_height = Val::px(height);
    node.border = engine::ui::Sides::all(Val::px(2));
    node.overflow = engine::ui::Overflow::both(engine::ui::OverflowAxis::Hidden);
    node.flex_direction = engine::ui::FlexDirection::Column;
    return commands.spawn(UIWindow{id, dock_id}, Index{0}, engine::ui::ZIndex{11}, node, style::raised_bevel()).id();
}

}  // namespace game_ui::window
