#include "engine/ui/shape_paint.hpp"

#include "engine/render/components.hpp"

#include <algorithm>

namespace engine::ui {
namespace {

void put(float (&out)[4], render::Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

}  // namespace

ShapePainter* ShapePainter::begin(World& world) {
    auto* device = world.resource<render::RenderDevice>();
    if (!device || !device->renderer) return nullptr;
    ShapePainter& painter = world.init_resource<ShapePainter>();
    if (!prepare_shapes(*device, painter.gpu_)) return nullptr;
    painter.records_.clear();
    return &painter;
}

bool ShapePainter::wants(World& world, Entity e) {
    if (const BorderRadius* r = world.get<BorderRadius>(e)) {
        if (r->top_left > 0 || r->top_right > 0 || r->bottom_right > 0 || r->bottom_left > 0) return true;
    }
    const auto* gradients = world.get<BackgroundGradients>(e);
    return gradients && !gradients->gradients.empty();
}

// One shape per gradient (at least one): the background goes in the first
// and the border in the last, so the border stays on top of every layer.
float ShapePainter::paint(World& world, Entity e, const ComputedNode& c, const UiGlobalTransform& g,
                          const ScreenRect& box, const ScreenRect& clip, render::CameraDraw& view, Vec2 target,
                          float z, float z_step) {
    const ScreenRect seen = box.intersect(clip);
    if (seen.empty() || !(target.x > 0) || !(target.y > 0)) return z;
    const float k = 1 / c.inverse_scale_factor;
    ShapeRecord base;
    base.size[0] = box.x1 - box.x0;
    base.size[1] = box.y1 - box.y0;
    base.clip[0] = seen.x0 - box.x0;
    base.clip[1] = seen.y0 - box.y0;
    base.clip[2] = seen.x1 - box.x0;
    base.clip[3] = seen.y1 - box.y0;
    if (const BorderRadius* r = world.get<BorderRadius>(e)) {
        const float s = k * std::min(g.scale.x, g.scale.y);
        base.radius[0] = std::max(r->top_left * s, 0.0f);
        base.radius[1] = std::max(r->top_right * s, 0.0f);
        base.radius[2] = std::max(r->bottom_right * s, 0.0f);
        base.radius[3] = std::max(r->bottom_left * s, 0.0f);
    }

    // The border box in world units: a unit quad scaled and moved there.
    render::MeshItem item;
    item.material = gpu_.material;
    item.mesh = gpu_.mesh;
    const auto& p = view.view.projection;
    item.transform.a = base.size[0] * p.width * p.scale / target.x;
    item.transform.d = base.size[1] * p.height * p.scale / target.y;
    const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    item.transform.tx = view.view.position.x + (cx / target.x - p.viewport_origin.x) * p.width * p.scale;
    item.transform.ty = view.view.position.y + (1 - cy / target.y - p.viewport_origin.y) * p.height * p.scale;

    const auto* gradients = world.get<BackgroundGradients>(e);
    const std::size_t layers = gradients ? std::max<std::size_t>(gradients->gradients.size(), 1) : 1;
    for (std::size_t i = 0; i < layers; ++i) {
        ShapeRecord record = base;
        if (i == 0) {
            if (const BackgroundColor* bg = world.get<BackgroundColor>(e)) put(record.fill, bg->color);
        }
        if (gradients && i < gradients->gradients.size()) {
            const ConicGradient& grad = gradients->gradients[i];
            const std::size_t n = std::min<std::size_t>(grad.stops.size(), kMaxShapeStops);
            record.gradient[0] = grad.start;
            record.gradient[1] = grad.center_offset.x * k * g.scale.x;
            record.gradient[2] = grad.center_offset.y * k * g.scale.y;
            record.gradient[3] = static_cast<float>(n);
            for (std::size_t s = 0; s < n; ++s) {
                put(record.stop_color[s], grad.stops[s].color);
                record.stop_at[s][0] = grad.stops[s].angle;
                record.stop_at[s][1] = grad.stops[s].hint;
            }
        }
        if (i + 1 == layers) {
            if (const BorderColor* bc = world.get<BorderColor>(e)) {
                record.border[0] = c.border.left * g.scale.x;
                record.border[1] = c.border.top * g.scale.y;
                record.border[2] = c.border.right * g.scale.x;
                record.border[3] = c.border.bottom * g.scale.y;
                put(record.border_color[0], bc->left);
                put(record.border_color[1], bc->top);
                put(record.border_color[2], bc->right);
                put(record.border_color[3], bc->bottom);
            }
        }
        item.tag = static_cast<std::uint32_t>(records_.size());
        item.z = z;
        z += z_step;
        records_.push_back(record);
        view.meshes.push_back(item);
    }
    return z;
}

void ShapePainter::finish(World& world) {
    if (auto* device = world.resource<render::RenderDevice>()) upload_shapes(*device, gpu_, records_);
}

}  // namespace engine::ui
