#pragma once
// Drawing the interface: in the Extract stage (the render plugin's
// `ExtractUiNodes` step) every visible node becomes coloured rectangles in
// the draw list of each camera marked `UiCamera`, back to front in the
// interface's stacking order: background, then the four border sides, then
// the outline. Rectangles are cut to the node's clip (overflow of its
// ancestors) before they are handed over, so clipping needs no scissor.
//
// The camera's projection is laid over the whole viewport: its view area
// maps onto the window's physical pixels.
#include "engine/app/app.hpp"
#include "engine/render/draw_items.hpp"

#include <vector>

namespace engine::ui {

// Marks the camera(s) that draw the interface.
struct UiCamera {};

void extract_ui_nodes(World& world);

struct UiRenderPlugin {
    void build(App& app) const;
};

}  // namespace engine::ui
