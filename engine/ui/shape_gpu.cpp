/*
 * Draws interface shapes as unit quads whose look comes from records in one storage buffer. A
 * quad's instance tag picks its record, and the fragment shader turns that record into a picture
 * when `image_mode.x` is above 0, otherwise into fill, gradient and border. `prepare_shapes` has
 * to succeed first, since the other steps rely on the ids it stores in `ShapeGpu`. During a frame
 * `image_material` supplies a material per picture; at its end `upload_shapes` replaces the
 * buffer's contents and `keep_image_materials` drops the materials of pictures no longer drawn.
 */
#include "engine/render/renderer.hpp"
#include "engine/ui/shape.hpp"

#include <algorithm>
#include <string_view>

namespace engine::ui {
namespace {

// Coverage is taken from signed distances with a one-pixel ramp, so curved
// edges are smooth. Colours are combined premultiplied and written straight
// for the renderer's alpha blending.
constexpr std::string_view kShapeShader = R"(
struct Shape {
    vec4 size;
    vec4 radius;
    vec4 border;
    vec4 clip;
    vec4 fill;
    vec4 border_color[4];
    vec4 gradient;
    vec4 stop_color[8];
    vec4 stop_at[8];
    vec4 image_box;
    vec4 image_tile;
    vec4 image_uv;
    vec4 image_tint;
    vec4 image_mode;
};
#ifdef VERTEX
out vec2 uv;
flat out uint shape;
void main() {
    uv = vertex_uv;
    shape = instance_mesh_tag;
    gl_Position = camera_to_clip(mesh_to_camera(vertex_position));
}
#endif
#ifdef FRAGMENT
layout(std430, binding = 0) readonly buffer Shapes { Shape shapes[]; };
in vec2 uv;
flat in uint shape;
layout(binding = 0) uniform sampler2D picture;
out vec4 color;

// Distance to a box of half size `half_size` with corner radii (tl, tr, br,
// bl) around the origin, y down; negative inside.
float box_distance(vec2 p, vec2 half_size, vec4 r) {
    float rad = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
    rad = min(rad, min(half_size.x, half_size.y));
    vec2 q = abs(p) - half_size + rad;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - rad;
}

vec4 premultiply(vec4 c) { return vec4(c.rgb * c.a, c.a); }

// The gradient's colour at `angle` radians clockwise from straight up,
// premultiplied.
vec4 conic(Shape s, float angle) {
    const float tau = 6.28318530718;
    int count = int(s.gradient.w);
    float a = mod(angle - s.gradient.x, tau);
    float at = s.stop_at[0].x;
    if (a < at) return premultiply(s.stop_color[0]);
    int i = 0;
    for (int k = 1; k < count; ++k) {
        float ak = max(s.stop_at[k].x, at);
        if (ak > a) {
            vec4 c0 = s.stop_color[i], c1 = s.stop_color[k];
            if (c0 == c1) return premultiply(c0);
            float t = (a - at) / (ak - at);
            float h = s.stop_at[i].y;
            if (h > 0.0 && h < 1.0 && h != 0.5) t = pow(t, log(0.5) / log(h));
            return mix(premultiply(c0), premultiply(c1), t);
        }
        i = k;
        at = ak;
    }
    return premultiply(s.stop_color[count - 1]);
}

// The picture inside its box and that box's own curve.
vec4 picture_at(Shape s, vec2 p) {
    vec2 lo = s.image_box.xy, hi = s.image_box.zw;
    if (p.x < lo.x || p.y < lo.y || p.x >= hi.x || p.y >= hi.y) return vec4(0.0);
    vec2 far_side = s.size.xy - hi;
    vec4 r = max(s.radius - vec4(max(lo.x, lo.y), max(far_side.x, lo.y), max(far_side.x, far_side.y),
                                 max(lo.x, far_side.y)), 0.0);
    float coverage = clamp(0.5 - box_distance(p - (lo + hi) * 0.5, (hi - lo) * 0.5, r), 0.0, 1.0);
    vec2 t = fract((p - lo) / s.image_tile.xy);
    vec4 texel = texture(picture, mix(s.image_uv.xy, s.image_uv.zw, t));
    if (s.image_mode.y > 0.0 && texel.a > 0.0) texel.rgb /= texel.a;
    vec4 c = texel * s.image_tint;
    return vec4(c.rgb, c.a * coverage);
}

void main() {
    Shape s = shapes[shape];
    vec2 p = uv * s.size.xy;
    if (p.x < s.clip.x || p.y < s.clip.y || p.x >= s.clip.z || p.y >= s.clip.w) discard;
    if (s.image_mode.x > 0.0) {
        color = picture_at(s, p);
        if (color.a <= 0.0) discard;
        return;
    }
    vec2 half_size = s.size.xy * 0.5;
    float outer = box_distance(p - half_size, half_size, s.radius);
    float coverage = clamp(0.5 - outer, 0.0, 1.0);
    if (coverage <= 0.0) discard;

    vec4 b = s.border;  // left, top, right, bottom
    vec2 inner_min = b.xy, inner_max = s.size.xy - b.zw;
    vec2 inner_half = max((inner_max - inner_min) * 0.5, 0.0);
    vec4 inner_radius = max(s.radius - vec4(max(b.x, b.y), max(b.z, b.y), max(b.z, b.w), max(b.x, b.w)), 0.0);
    float inner = box_distance(p - (inner_min + inner_max) * 0.5, inner_half, inner_radius);
    float in_border = (inner_half.x > 0.0 && inner_half.y > 0.0) ? clamp(0.5 + inner, 0.0, 1.0) : 1.0;

    vec4 fill = premultiply(s.fill);
    if (s.gradient.w > 0.0) {
        vec2 d = p - (half_size + s.gradient.yz);
        vec4 g = conic(s, atan(d.x, -d.y));
        fill = g + fill * (1.0 - g.a);
    }
    // The side whose band the pixel is deepest in, relative to its width;
    // corners split along the diagonal of the two widths.
    float big = 1e30;
    vec4 depth = vec4(b.x > 0.0 ? p.x / b.x : big, b.y > 0.0 ? p.y / b.y : big,
                      b.z > 0.0 ? (s.size.x - p.x) / b.z : big, b.w > 0.0 ? (s.size.y - p.y) / b.w : big);
    int side = 0;
    float least = depth.x;
    for (int k = 1; k < 4; ++k) {
        if (depth[k] < least) { least = depth[k]; side = k; }
    }
    vec4 edge = premultiply(s.border_color[side]) * in_border;
    vec4 c = (edge + fill * (1.0 - edge.a)) * coverage;
    if (c.a <= 0.0) discard;
    color = vec4(c.rgb / c.a, c.a);
}
#endif
)";

}  // namespace

// Cheap to call each frame: while the stored owner is the current renderer, the ids are reused and
// nothing is registered again. False means there is no renderer, and `gpu` is then left as it was.
bool prepare_shapes(render::RenderDevice& device, ShapeGpu& gpu) {
    render::Renderer* renderer = device.renderer.get();
    if (!renderer) return false;
    if (gpu.owner == renderer) return true;
    // Ids made by another renderer mean nothing to this one, so they are dropped together,
    // including the cached image materials that `image_material` would otherwise hand out.
    gpu = {};
    gpu.owner = renderer;
    gpu.shader = renderer->add_shader("engine::ui::shape", kShapeShader);
    // With sides of 1, the scale in a quad's transform is directly its size, as
    // `ShapePainter::push` relies on.
    gpu.mesh = renderer->add_mesh(render::Mesh::rectangle(1, 1));
    // The buffer gets its id before it has contents because the materials refer to it by id. Later
    // uploads swap the contents under the same id, so the materials stay as they are.
    gpu.buffer = renderer->reserve_storage_buffer();
    render::MaterialDesc desc;
    desc.shader = gpu.shader;
    // The 0 is the binding at which the shader declares `Shapes`; the two have to change together.
    desc.storage.push_back({0, gpu.buffer});
    gpu.material = renderer->add_material(std::move(desc));
    return true;
}

// Finds or creates the material that draws `image`, keyed by the image's number. `prepare_shapes`
// must have run for the current renderer, because the shader and buffer ids are copied into the
// new material and the renderer is used here without a check.
render::MaterialId image_material(render::RenderDevice& device, ShapeGpu& gpu, render::ImageId image) {
    auto [it, fresh] = gpu.image_materials.try_emplace(image.value);
    if (fresh) {
        render::MaterialDesc desc;
        desc.shader = gpu.shader;
        desc.storage.push_back({0, gpu.buffer});
        // This texture is all that sets the material apart from `gpu.material`, which needs none:
        // the shader samples `picture` only for records with `image_mode.x` above 0.
        desc.textures.push_back({0, image, std::nullopt});
        it->second = device.renderer->add_material(std::move(desc));
    }
    return it->second;
}

bool image_premultiplied(render::RenderDevice& device, render::ImageId image) {
    return device.renderer && device.renderer->image_premultiplied(image);
}

// Removes the materials of images missing from `used`, which may list an image several times. With
// materials for 3, 7 and 9 and `used` holding 7, 7, 3, only that of 9 goes. An image that returns
// later gets a new material from `image_material`.
void keep_image_materials(render::RenderDevice& device, ShapeGpu& gpu, std::span<const std::uint32_t> used) {
    for (auto it = gpu.image_materials.begin(); it != gpu.image_materials.end();) {
        if (std::find(used.begin(), used.end(), it->first) != used.end()) {
            ++it;
            continue;
        }
        if (device.renderer) device.renderer->remove_material(it->second);
        // `erase` gives the next entry, so the iterator is advanced by hand only for entries that
        // stay.
        it = gpu.image_materials.erase(it);
    }
}

void upload_shapes(render::RenderDevice& device, const ShapeGpu& gpu, std::span<const ShapeRecord> records) {
    // With no records the old contents stay in the buffer, which does no harm: a quad is queued
    // only together with its record.
    if (!device.renderer || records.empty()) return;
    // The bytes go over unconverted, so `ShapeRecord` must match the shader's `Shape` field for
    // field. That struct is 31 vec4s, 496 bytes under std430, which puts record 2 at byte 992.
    device.renderer->replace_storage_buffer(gpu.buffer, std::as_bytes(records));
}

}  // namespace engine::ui
