/*
 * Turns a node's laid-out size, scale and centre into physical-pixel rectangles, and works out
 * what its ancestors' overflow leaves visible of it. Both routes cut with the same helper: clip_of
 * loops upwards from the node, while ClipCache recurses to the topmost ancestor and stores one
 * result per parent. Stored results are not refreshed, so a ClipCache must be dropped once layout,
 * transforms or parents change.
 */
#include "engine/ui/geometry.hpp"

#include "engine/hierarchy/components.hpp"

#include <algorithm>
#include <limits>

namespace engine::ui {

ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
    // Disjoint inputs give an inverted rectangle, which empty() reports: x spans 0..10 and 20..30
    // yield x0 = 20, x1 = 10.
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

ScreenRect border_box(const ComputedNode& c, const UiGlobalTransform& g) {
    // Size 100 at scale 2 centred on 300 spans 200..400.
    const float hw = c.size.x * g.scale.x / 2, hh = c.size.y * g.scale.y / 2;
    return {g.center.x - hw, g.center.y - hh, g.center.x + hw, g.center.y + hh};
}

ScreenRect content_box(const ComputedNode& c, const UiGlobalTransform& g) {
    const ScreenRect b = border_box(c, g);
    return {b.x0 + (c.border.left + c.padding.left) * g.scale.x, b.y0 + (c.border.top + c.padding.top) * g.scale.y,
            b.x1 - (c.border.right + c.padding.right) * g.scale.x,
            b.y1 - (c.border.bottom + c.padding.bottom) * g.scale.y};
}

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr ScreenRect kUnbounded{-kInf, -kInf, kInf, kInf};

// `clip` cut by a node along the axes whose overflow it does not show, at
// its padding box.
ScreenRect clipped_by(ScreenRect clip, const Node& n, const ComputedNode& c, const UiGlobalTransform& g) {
    const ScreenRect b = border_box(c, g);
    // A visible axis keeps the incoming bounds, so one axis can clip alone.
    if (n.overflow.x != OverflowAxis::Visible) {
        clip.x0 = std::max(clip.x0, b.x0 + c.border.left * g.scale.x);
        clip.x1 = std::min(clip.x1, b.x1 - c.border.right * g.scale.x);
    }
    if (n.overflow.y != OverflowAxis::Visible) {
        clip.y0 = std::max(clip.y0, b.y0 + c.border.top * g.scale.y);
        clip.y1 = std::min(clip.y1, b.y1 - c.border.bottom * g.scale.y);
    }
    return clip;
}

}  // namespace

ScreenRect clip_of(World& world, Entity e) {
    ScreenRect clip = kUnbounded;
    // Starts at the parent: a node's own overflow does not cut the node itself.
    for (const Parent* p = world.get<Parent>(e); p; p = world.get<Parent>(p->entity)) {
        const Node* n = world.get<Node>(p->entity);
        const ComputedNode* c = world.get<ComputedNode>(p->entity);
        const UiGlobalTransform* g = world.get<UiGlobalTransform>(p->entity);
        if (!n || !c || !g) break;
        clip = clipped_by(clip, *n, *c, *g);
    }
    return clip;
}

ScreenRect ClipCache::of(Entity e) {
    const Parent* p = world_.get<Parent>(e);
    return p ? inside(p->entity) : kUnbounded;
}

ScreenRect ClipCache::inside(Entity parent) {
    if (const auto found = inside_.find(parent); found != inside_.end()) return found->second;
    const Node* n = world_.get<Node>(parent);
    const ComputedNode* c = world_.get<ComputedNode>(parent);
    const UiGlobalTransform* g = world_.get<UiGlobalTransform>(parent);
    // A parent that is not a laid-out node ends the chain, as in clip_of.
    const ScreenRect clip = n && c && g ? clipped_by(of(parent), *n, *c, *g) : kUnbounded;
    // Stored only after the recursion, which inserts the ancestors' entries into the same map.
    inside_.emplace(parent, clip);
    return clip;
}

}  // namespace engine::ui
