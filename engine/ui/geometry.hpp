#pragma once
// Where nodes are on screen, for picking and drawing: physical pixels from
// the viewport's top-left corner, y down.
#include "engine/ecs/world.hpp"
#include "engine/ui/node.hpp"

#include <unordered_map>

namespace engine::ui {

struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(Vec2 p) const { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; }
    bool empty() const { return !(x1 > x0) || !(y1 > y0); }
    ScreenRect intersect(const ScreenRect& o) const;
};

// The node's border box.
ScreenRect border_box(const ComputedNode& c, const UiGlobalTransform& g);
// The node's content box: the border box less its borders and padding.
ScreenRect content_box(const ComputedNode& c, const UiGlobalTransform& g);
// What the node's clipping ancestors leave visible: each clips along the
// axes whose overflow is not visible, at its padding box. Unbounded when
// nothing clips.
ScreenRect clip_of(World& world, Entity e);

// clip_of for many nodes while nothing moves (one extraction pass): what
// each ancestor leaves visible to its children is worked out once, so a
// pass over n nodes costs O(n) lookups instead of O(n × depth). Same
// results as clip_of.
class ClipCache {
public:
    explicit ClipCache(World& world) : world_(world) {}
    ScreenRect of(Entity e);

private:
    // What `parent` and its clipping ancestors leave visible to its children.
    ScreenRect inside(Entity parent);
    World& world_;
    std::unordered_map<Entity, ScreenRect> inside_;
};

}  // namespace engine::ui
