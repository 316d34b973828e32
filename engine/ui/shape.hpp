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
};
static_assert(sizeof(ShapeRecord) % 16 == 0);

// The renderer objects of the shape material, made on first use.
struct ShapeGpu {
    const void* owner = nullptr;  // the renderer they were made on
    render::MaterialId material;
    render::MeshId mesh;
    render::StorageBufferId buffer;
};

// Makes the material on the device's renderer when needed; false without a
// renderer (headless), when nothing is drawn this way.
bool prepare_shapes(render::RenderDevice& device, ShapeGpu& gpu);
// Replaces the records the shader reads (drawn this frame).
void upload_shapes(render::RenderDevice& device, const ShapeGpu& gpu, std::span<const ShapeRecord> records);

}  // namespace engine::ui
