#pragma once
// The interface's side of shape drawing: nodes with rounded corners or
// conic gradients become shape records and quads of the shape material
// (see shape.hpp) in place of plain background and border rectangles.
#include "engine/ecs/world.hpp"
#include "engine/render/draw_items.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/shape.hpp"

#include <vector>

namespace engine::ui {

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

    // Hands the frame's records to the renderer.
    void finish(World& world);

private:
    ShapeGpu gpu_;
    std::vector<ShapeRecord> records_;
};

}  // namespace engine::ui
