#pragma once
// A node placed at (left, top) of its parent, of the given size in logical
// pixels, outside the parent's flow: for tests that put boxes at known spots.
#include "engine/ui/node.hpp"

namespace engine::test {

inline ui::Node absolute_box(float left, float top, float width, float height) {
    ui::Node n;
    n.position_type = ui::PositionType::Absolute;
    n.left = ui::Val::px(left);
    n.top = ui::Val::px(top);
    n.width = ui::Val::px(width);
    n.height = ui::Val::px(height);
    return n;
}

}  // namespace engine::test
