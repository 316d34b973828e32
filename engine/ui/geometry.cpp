#include "engine/ui/geometry.hpp"

#include "engine/hierarchy/components.hpp"

#include <algorithm>
#include <limits>

namespace engine::ui {

ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

ScreenRect border_box(const ComputedNode& c, const UiGlobalTransform& g) {
    const float hw = c.size.x * g.scale.x / 2, hh = c.size.y * g.scale.y / 2;
    return {g.center.x - hw, g.center.y - hh, g.center.x + hw, g.center.y + hh};
}

ScreenRect content_box(const ComputedNode& c, const UiGlobalTransform& g) {
    const ScreenRect b = border_box(c, g);
    return {b.x0 + (c.border.left + c.padding.left) * g.scale.x, b.y0 + (c.border.top + c.padding.top) * g.scale.y,
            b.x1 - (c.border.right + c.padding.right) * g.scale.x,
            b.y1 - (c.border.bottom + c.padding.bottom) * g.scale.y};
}

ScreenRect clip_of(World& world, Entity e) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    ScreenRect clip{-inf, -inf, inf, inf};
    for (const Parent* p = world.get<Parent>(e); p; p = world.get<Parent>(p->entity)) {
        const Node* n = world.get<Node>(p->entity);
        const ComputedNode* c = world.get<ComputedNode>(p->entity);
        const UiGlobalTransform* g = world.get<UiGlobalTransform>(p->entity);
        if (!n || !c || !g) break;
        const ScreenRect b = border_box(*c, *g);
        if (n->overflow.x != OverflowAxis::Visible) {
            clip.x0 = std::max(clip.x0, b.x0 + c->border.left * g->scale.x);
            clip.x1 = std::min(clip.x1, b.x1 - c->border.right * g->scale.x);
        }
        if (n->overflow.y != OverflowAxis::Visible) {
            clip.y0 = std::max(clip.y0, b.y0 + c->border.top * g->scale.y);
            clip.y1 = std::min(clip.y1, b.y1 - c->border.bottom * g->scale.y);
        }
    }
    return clip;
}

}  // namespace engine::ui
