#pragma once
// The interface's side of shape drawing: nodes with rounded corners or
// conic gradients become shape records and quads of the shape material
// (see shape.hpp) in place of plain background and border rectangles; the
// image and outline of a rounded node go the same way, so that they follow
// its corners.
#include "engine/ecs/world.hpp"
#include "engine/render/draw_items.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/shape.hpp"

#include <vector>

namespace engine::ui {

// What an image node shows, in physical pixels of the viewport: the texture
// part `uv` (u0, v0, u1, v1) over `content`, repeated every `tile` pixels
// from its top-left corner (stretched: `tile` is the content's size).
struct ShapeImage {
    render::ImageId image;
    ScreenRect content;
    Vec2 tile;
    float uv[4] = {};
    render::Color tint = render::Color::white();
    // Drawn into by a camera this frame: its colours are multiplied by
    // alpha (as they stay after any earlier frame a camera drew into it).
    bool premultiplied = false;
};

// One frame's shapes, shared by every interface camera.
class ShapePainter {
public:
    // The painter of this frame; null without a renderer (headless), when
    // such nodes fall back to plain rectangles.
    static ShapePainter* begin(World& world);

    // Whether the node is drawn as shapes: a positive corner radius or a
    // background gradient.
    static bool wants(World& world, Entity e);

    // Pushes the node's background, gradients and border over its border
    // box `box` (physical pixels of a `target`-sized viewport), cut to
    // `clip`, into `view` from depth `z` on in steps of `z_step`; returns
    // the depth after the last item.
    float paint(World& world, Entity e, const ComputedNode& c, const UiGlobalTransform& g, const ScreenRect& box,
                const ScreenRect& clip, render::CameraDraw& view, Vec2 target, float z, float z_step);

    // Whether the node has a positive corner radius: its image and outline
    // are then drawn by `paint_image` and `paint_outline`.
    static bool rounded(World& world, Entity e);

    // The node's picture cut to its content box's rounded corners and to
    // `clip`; returns the depth after it.
    float paint_image(World& world, Entity e, const ComputedNode& c, const UiGlobalTransform& g,
                      const ScreenRect& box, const ShapeImage& image, const ScreenRect& clip,
                      render::CameraDraw& view, Vec2 target, float z, float z_step);

    // The node's outline following its rounded border at the outline's
    // offset: a corner of radius r gets r + offset inside and
    // r + offset + width outside (square corners stay square).
    float paint_outline(World& world, Entity e, const ComputedNode& c, const UiGlobalTransform& g,
                        const ScreenRect& box, const Outline& outline, const ScreenRect& clip,
                        render::CameraDraw& view, Vec2 target, float z, float z_step);

    // Hands the frame's records to the renderer.
    void finish(World& world);

private:
    // A record covering `area`, with the part `clip` leaves of it; false
    // when nothing is left.
    static bool frame(const ScreenRect& area, const ScreenRect& clip, ShapeRecord& record);
    // Queues `record` on a quad over `area` drawn with `material`.
    void push(const ShapeRecord& record, const ScreenRect& area, render::MaterialId material,
              render::CameraDraw& view, Vec2 target, float z);

    ShapeGpu gpu_;
    std::vector<ShapeRecord> records_;
    std::vector<std::uint32_t> images_used_;
};

}  // namespace engine::ui
