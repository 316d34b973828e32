#include "engine/ui/extract.hpp"

#include "engine/ecs/query.hpp"
#include "engine/render/components.hpp"
#include "engine/render/plugin.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/ui_layout.hpp"

#include <algorithm>

namespace engine::ui {
namespace {

struct Painter {
    render::CameraDraw* view;
    Vec2 target;  // viewport size, physical pixels
    float z;
    float z_step;

    // Pushes `r` (physical pixels) cut to `clip`, mapped into the view.
    void rect(ScreenRect r, const ScreenRect& clip, render::Color color) {
        r = r.intersect(clip);
        if (r.empty() || color.a <= 0 || !(target.x > 0) || !(target.y > 0)) return;
        const auto& p = view->view.projection;
        const float sx = p.width * p.scale / target.x, sy = p.height * p.scale / target.y;
        const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
        render::SpriteItem item;
        item.color = color;
        item.custom_size = Vec2{(r.x1 - r.x0) * sx, (r.y1 - r.y0) * sy};
        item.transform.tx = view->view.position.x + (cx / target.x - p.viewport_origin.x) * p.width * p.scale;
        item.transform.ty = view->view.position.y + (1 - cy / target.y - p.viewport_origin.y) * p.height * p.scale;
        item.z = z;
        z += z_step;
        view->sprites.push_back(item);
    }
};

void paint_node(World& world, Entity e, Painter& painter) {
    const ComputedNode* c = world.get<ComputedNode>(e);
    const UiGlobalTransform* g = world.get<UiGlobalTransform>(e);
    if (!c || !g || !c->visible) return;
    const ScreenRect clip = clip_of(world, e);
    const ScreenRect box = border_box(*c, *g);
    if (const BackgroundColor* bg = world.get<BackgroundColor>(e)) painter.rect(box, clip, bg->color);
    if (const BorderColor* bc = world.get<BorderColor>(e)) {
        const float l = c->border.left * g->scale.x, r = c->border.right * g->scale.x;
        const float t = c->border.top * g->scale.y, b = c->border.bottom * g->scale.y;
        painter.rect({box.x0, box.y0, box.x1, box.y0 + t}, clip, bc->top);
        painter.rect({box.x0, box.y1 - b, box.x1, box.y1}, clip, bc->bottom);
        painter.rect({box.x0, box.y0 + t, box.x0 + l, box.y1 - b}, clip, bc->left);
        painter.rect({box.x1 - r, box.y0 + t, box.x1, box.y1 - b}, clip, bc->right);
    }
    if (const Outline* o = world.get<Outline>(e); o && o->width > 0) {
        const float k = 1 / c->inverse_scale_factor;
        const float w = o->width * k * g->scale.x, off = o->offset * k * g->scale.x;
        const ScreenRect out{box.x0 - off - w, box.y0 - off - w, box.x1 + off + w, box.y1 + off + w};
        painter.rect({out.x0, out.y0, out.x1, out.y0 + w}, clip, o->color);
        painter.rect({out.x0, out.y1 - w, out.x1, out.y1}, clip, o->color);
        painter.rect({out.x0, out.y0 + w, out.x0 + w, out.y1 - w}, clip, o->color);
        painter.rect({out.x1 - w, out.y0 + w, out.x1, out.y1 - w}, clip, o->color);
    }
}

}  // namespace

void extract_ui_nodes(World& world) {
    auto* frame = world.resource<render::ExtractedFrame>();
    if (!frame) return;
    const UiViewport vp = world.init_resource<UiViewport>();
    const Vec2 target{vp.size.x * vp.scale_factor, vp.size.y * vp.scale_factor};
    std::vector<Entity> cameras;
    QueryState qs;
    for (Entity cam : Query<Entity, With<UiCamera>>(world, qs, 0, world.change_tick())) cameras.push_back(cam);
    if (cameras.empty()) return;
    const std::vector<Entity> order = ui_stack_order(world);
    for (Entity cam : cameras) {
        render::CameraDraw* view = frame->view_of(cam);
        if (!view) continue;
        // Back to front in stacking order, in the front fifth of the
        // camera's depth range (items are kept for camera z − item z in
        // [near, far]), so the interface covers what the camera's world shows.
        const auto& p = view->view.projection;
        const float lo = view->view.z - p.far, hi = view->view.z - p.near;
        const float band = 0.2f * (hi - lo);
        const float items = static_cast<float>(order.size() * 9 + 1);  // at most 9 per node
        Painter painter{view, target, hi - 0.05f * (hi - lo) - band, band / items};
        for (Entity e : order) paint_node(world, e, painter);
    }
}

void UiRenderPlugin::build(App& app) const {
    app.add_systems(Extract, extract_ui_nodes).in_set<render::ExtractUiNodes>();
}

}  // namespace engine::ui
