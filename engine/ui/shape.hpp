#pragma once
// Rounded, bordered and gradient-filled interface rectangles, drawn by one
// engine-owned material: every such node becomes a record in a storage
// buffer and a unit quad whose mesh tag is the record's index. The shader
// text is compiled into the engine (see shape_gpu.cpp), so drawing the
// interface needs nothing from the game's asset folder.
//
// This header stays free of the ECS machinery: the GPU side includes the
// renderer's header, which cannot share a translation unit with it.
#include "engine/render/components.hpp"

#include <cstdint>
#include <span>
#include <unordered_map>

namespace engine::ui {

// Gradient stops a record carries; further stops are ignored.
inline constexpr int kMaxShapeStops = 8;

// One node as the shader reads it (std430: vec4 members only). Lengths are
// physical pixels, positions from the border box's top-left corner, y down.
struct ShapeRecord {
    float size[4] = {};           // border box width, height
    float radius[4] = {};         // top-left, top-right, bottom-right, bottom-left
    float border[4] = {};         // left, top, right, bottom widths
    float clip[4] = {};           // visible x0, y0, x1, y1
    float fill[4] = {};           // background colour, linear RGBA
    float border_color[4][4] = {};  // left, top, right, bottom
    float gradient[4] = {};       // start angle, centre x, centre y, stop count (0: none)
    float stop_color[kMaxShapeStops][4] = {};
    float stop_at[kMaxShapeStops][4] = {};  // angle, hint
    // A picture in place of fill and border: drawn over `image_box`
    // (x0, y0, x1, y1) cut to that box's own rounded corners (the radii less
    // the widths around it), the texture part `image_uv` (u0, v0, u1, v1)
    // repeated every `image_tile` pixels from the box's top-left corner.
    float image_box[4] = {};
    float image_tile[4] = {};     // width, height
    float image_uv[4] = {};
    float image_tint[4] = {};     // linear RGBA
    float image_mode[4] = {};     // drawn (1: yes), colours premultiplied by alpha (1: yes)
};
static_assert(sizeof(ShapeRecord) % 16 == 0);

// The renderer objects of the shape material, made on first use.
struct ShapeGpu {
    const void* owner = nullptr;  // the renderer they were made on
    render::MaterialId material;
    render::MeshId mesh;
    render::StorageBufferId buffer;
    render::ShaderId shader;
    // Materials that sample one image each, by the image's id.
    std::unordered_map<std::uint32_t, render::MaterialId> image_materials;
};

// Makes the material on the device's renderer when needed; false without a
// renderer (headless), when nothing is drawn this way.
bool prepare_shapes(render::RenderDevice& device, ShapeGpu& gpu);
// The shape material sampling `image` at texture unit 0, made when needed.
render::MaterialId image_material(render::RenderDevice& device, ShapeGpu& gpu, render::ImageId image);
// Whether the renderer holds `image`'s colours multiplied by alpha (a camera
// drew into it): the shape material must divide that out.
bool image_premultiplied(render::RenderDevice& device, render::ImageId image);
// Drops the image materials whose image is not in `used`.
void keep_image_materials(render::RenderDevice& device, ShapeGpu& gpu, std::span<const std::uint32_t> used);
// Replaces the records the shader reads (drawn this frame).
void upload_shapes(render::RenderDevice& device, const ShapeGpu& gpu, std::span<const ShapeRecord> records);

}  // namespace engine::ui
