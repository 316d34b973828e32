/*
 * Turns interface nodes into shape records and the quads that show them. `begin` readies the GPU
 * side and empties the lists, the paint methods then add records for the cameras' views, and
 * `finish` uploads the records in one go. A quad finds its record by its index in `records_`, so
 * the list may only grow between `begin` and `finish`. The paint methods take a depth and return
 * the next free one, or the same one when they draw nothing, so calls can be chained.
 */
#include "engine/ui/shape_paint.hpp"

#include "engine/render/components.hpp"
#include "engine/ui/extract.hpp"

#include <algorithm>
#include <iterator>

namespace engine::ui {
namespace {

// Copies the colour without multiplying it by alpha; the shader does that itself where it blends
// layers.
void put(float (&out)[4], render::Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// The node's corner radii in physical pixels (top-left, top-right,
// bottom-right, bottom-left).
void corner_radii(World& world, Entity e, const ComputedNode& c, const UiGlobalTransform& g, float (&out)[4]) {
    // Without a `BorderRadius` the array is left untouched, so the caller's initial values stand.
    const BorderRadius* r = world.get<BorderRadius>(e);
    if (!r) return;
    // Dividing by the inverse scale factor takes logical pixels to physical ones. The smaller axis
    // scale keeps corners circular on an unevenly scaled node: with scale (2, 1) and an inverse
    // factor of 0.5, a radius of 6 becomes 12. Radii too large for the box are cut down in the
    // shader.
    const float s = std::min(g.scale.x, g.scale.y) / c.inverse_scale_factor;
    out[0] = std::max(r->top_left * s, 0.0f);
    out[1] = std::max(r->top_right * s, 0.0f);
    out[2] = std::max(r->bottom_right * s, 0.0f);
    out[3] = std::max(r->bottom_left * s, 0.0f);
}

}  // namespace

ShapePainter* ShapePainter::begin(World& world) {
    auto* device = world.resource_unmarked<render::RenderDevice>();
    if (!device || !device->renderer) return nullptr;
    ShapePainter& painter = world.init_resource<ShapePainter>();
    if (!prepare_shapes(*device, painter.gpu_)) return nullptr;
    // Quads already queued this frame would point at the wrong records after this, so `begin` has
    // to come before the frame's first paint and not again in between.
    painter.records_.clear();
    painter.images_used_.clear();
    return &painter;
}

bool ShapePainter::rounded(World& world, Entity e) {
    const BorderRadius* r = world.get<BorderRadius>(e);
    return r && (r->top_left > 0 || r->top_right > 0 || r->bottom_right > 0 || r->bottom_left > 0);
}

bool ShapePainter::wants(World& world, Entity e) {
    if (rounded(world, e)) return true;
    const auto* gradients = world.get<BackgroundGradients>(e);
    // A gradient component with an empty list doesn't count, which leaves such a node to the plain
    // rectangles unless it is rounded.
    return gradients && !gradients->gradients.empty();
}

bool ShapePainter::frame(const ScreenRect& area, const ScreenRect& clip, ShapeRecord& record) {
    // The record is written only once something is known to be visible, so a false result leaves
    // it unchanged.
    const ScreenRect seen = area.intersect(clip);
    if (seen.empty()) return false;
    record.size[0] = area.x1 - area.x0;
    record.size[1] = area.y1 - area.y0;
    // The shader measures pixels from the area's top-left corner, so the clip is stored relative
    // to it. For an area from x 100 to 300 clipped to 150 to 250, the width is 200 and the clip
    // runs from 50 to 150.
    record.clip[0] = seen.x0 - area.x0;
    record.clip[1] = seen.y0 - area.y0;
    record.clip[2] = seen.x1 - area.x0;
    record.clip[3] = seen.y1 - area.y0;
    return true;
}

// The area in world units: a unit quad scaled and moved there.
void ShapePainter::push(const ShapeRecord& record, const ScreenRect& area, render::MaterialId material,
                        render::CameraDraw& view, Vec2 target, float z) {
    render::MeshItem item;
    item.material = material;
    item.mesh = gpu_.mesh;
    // The quad spans the whole area even when it is clipped, because the shader gets its pixel
    // position by multiplying the quad's 0..1 coordinates by the record's size. Clipped pixels are
    // discarded there.
    const ViewRect at = to_view(view, target, area);
    item.transform.a = at.size.x;
    item.transform.d = at.size.y;
    item.transform.tx = at.center.x;
    item.transform.ty = at.center.y;
    // Taken before the record is appended, so the tag is the index the record is about to get. The
    // count runs on across views, as they share one buffer.
    item.tag = static_cast<std::uint32_t>(records_.size());
    item.z = z;
    records_.push_back(record);
    view.meshes.push_back(item);
}

float ShapePainter::paint_image(World& world, Entity e, const ComputedNode& c, const UiGlobalTransform& g,
                                const ScreenRect& box, const ShapeImage& image, const ScreenRect& clip,
                                render::CameraDraw& view, Vec2 target, float z, float z_step) {
    ShapeRecord record;
    // The negated comparisons also turn away NaN. The tile size must be positive because the
    // shader divides by it. The record's area is the whole border box, while its clip is narrowed
    // to the content.
    if (image.content.empty() || !(image.tile.x > 0) || !(image.tile.y > 0) || !(target.x > 0) ||
        !(target.y > 0) || !frame(box, image.content.intersect(clip), record))
        return z;
    auto* device = world.resource_unmarked<render::RenderDevice>();
    if (!device || !device->renderer) return z;
    corner_radii(world, e, c, g, record.radius);
    // The content box is kept relative to the border box so that the shader can work out its curve
    // from the insets: a corner radius of 10 with insets of 4 on both sides leaves 6.
    record.image_box[0] = image.content.x0 - box.x0;
    record.image_box[1] = image.content.y0 - box.y0;
    record.image_box[2] = image.content.x1 - box.x0;
    record.image_box[3] = image.content.y1 - box.y0;
    record.image_tile[0] = image.tile.x;
    record.image_tile[1] = image.tile.y;
    std::copy(std::begin(image.uv), std::end(image.uv), record.image_uv);
    put(record.image_tint, image.tint);
    // Selects the shader's picture branch, which ignores fill, gradient and border.
    record.image_mode[0] = 1;
    // The renderer knows of cameras that drew into the image before; one
    // drawing into it this frame only marks it as it draws.
    record.image_mode[1] = image.premultiplied || image_premultiplied(*device, image.image) ? 1.0f : 0.0f;
    // Noted so that `finish` keeps this image's material; repeats are harmless.
    images_used_.push_back(image.image.value);
    push(record, box, image_material(*device, gpu_, image.image), view, target, z);
    return z + z_step;
}

float ShapePainter::paint_outline(World& world, Entity e, const ComputedNode& c, const UiGlobalTransform& g,
                                  const ScreenRect& box, const Outline& outline, const ScreenRect& clip,
                                  render::CameraDraw& view, Vec2 target, float z, float z_step) {
    const float k = 1 / c.inverse_scale_factor;
    const float w = outline.width * k * g.scale.x, off = outline.offset * k * g.scale.x;
    if (!(w > 0) || outline.color.a <= 0 || !(target.x > 0) || !(target.y > 0)) return z;
    // A negative offset pulls the ring inwards and can leave no area at all, which the check below
    // catches.
    const ScreenRect area{box.x0 - off - w, box.y0 - off - w, box.x1 + off + w, box.y1 + off + w};
    ShapeRecord record;
    if (area.empty() || !frame(area, clip, record)) return z;
    // A ring: a border of the outline's width all round a transparent fill,
    // whose inner radius (outer less width) is the border's plus the offset.
    float radius[4] = {};
    corner_radii(world, e, c, g, radius);
    // With radius 8, offset 3 and width 2 the outer radius is 13, and the shader takes the width
    // off again to get 11 inside. A square corner stays at 0 instead of being rounded by the
    // offset.
    for (int i = 0; i < 4; ++i) record.radius[i] = radius[i] > 0 ? std::max(radius[i] + off, 0.0f) + w : 0;
    for (int i = 0; i < 4; ++i) {
        record.border[i] = w;
        put(record.border_color[i], outline.color);
    }
    push(record, area, gpu_.material, view, target, z);
    return z + z_step;
}

// One shape per gradient (at least one): the background goes in the first
// and the border in the last, so the border stays on top of every layer.
float ShapePainter::paint(World& world, Entity e, const ComputedNode& c, const UiGlobalTransform& g,
                          const ScreenRect& box, const ScreenRect& clip, render::CameraDraw& view, Vec2 target,
                          float z, float z_step) {
    ShapeRecord base;
    if (!(target.x > 0) || !(target.y > 0) || !frame(box, clip, base)) return z;
    const float k = 1 / c.inverse_scale_factor;
    corner_radii(world, e, c, g, base.radius);

    const auto* gradients = world.get<BackgroundGradients>(e);
    // A node without gradients still needs one layer to carry its background and border. Three
    // gradients give three quads, and the returned depth is `z` plus three steps.
    const std::size_t layers = gradients ? std::max<std::size_t>(gradients->gradients.size(), 1) : 1;
    for (std::size_t i = 0; i < layers; ++i) {
        ShapeRecord record = base;
        if (i == 0) {
            if (const BackgroundColor* bg = world.get<BackgroundColor>(e)) put(record.fill, bg->color);
        }
        if (gradients && i < gradients->gradients.size()) {
            const ConicGradient& grad = gradients->gradients[i];
            // Stops beyond the limit are dropped, since the record's arrays have a fixed size.
            const std::size_t n = std::min<std::size_t>(grad.stops.size(), kMaxShapeStops);
            record.gradient[0] = grad.start;
            record.gradient[1] = grad.center_offset.x * k * g.scale.x;
            record.gradient[2] = grad.center_offset.y * k * g.scale.y;
            // The count is also the shader's switch: at 0 it skips the gradient, so one without
            // stops draws nothing.
            record.gradient[3] = static_cast<float>(n);
            for (std::size_t s = 0; s < n; ++s) {
                put(record.stop_color[s], grad.stops[s].color);
                record.stop_at[s][0] = grad.stops[s].angle;
                // The hint is the fraction of the way to the next stop at which the two colours
                // mix evenly. At 0.25 the shader raises the position to the power
                // log(0.5)/log(0.25) = 0.5, so 0.25 gives 0.5. Values outside 0..1 mix linearly.
                record.stop_at[s][1] = grad.stops[s].hint;
            }
        }
        if (i + 1 == layers) {
            if (const BorderColor* bc = world.get<BorderColor>(e)) {
                // Computed border widths are already in physical pixels, so unlike radii and
                // offsets they take only the node's own scale. Left, top, right, bottom is the
                // order in which the shader numbers the sides.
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
        push(record, box, gpu_.material, view, target, z);
        z += z_step;
    }
    return z;
}

void ShapePainter::finish(World& world) {
    auto* device = world.resource_unmarked<render::RenderDevice>();
    if (!device) return;
    // The upload replaces the whole buffer, so this has to wait until the last view has been
    // painted.
    upload_shapes(*device, gpu_, records_);
    keep_image_materials(*device, gpu_, images_used_);
}

}  // namespace engine::ui
