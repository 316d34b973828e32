#pragma once
// Drawing the interface: in the Extract stage (the render plugin's
// `ExtractUiNodes` step) every visible node becomes coloured rectangles in
// the draw list of each camera marked `UiCamera`, back to front in the
// interface's stacking order: background, then the four border sides, the
// image, a focused text field's selection, the text (engine/ui/text.hpp), the
// field's caret and the outline. Rectangles are cut
// to the node's clip (overflow of its ancestors) before they are handed
// over, so clipping needs no scissor. Nodes with rounded corners or
// gradients are drawn by the shape material instead (shape_paint.hpp), and
// so are the image and outline of a rounded node, which follow its corners.
//
// The camera's projection is laid over the whole viewport: its view area
// maps onto the window's physical pixels.
#include "engine/app/app.hpp"
#include "engine/render/components.hpp"
#include "engine/render/draw_items.hpp"
#include "engine/ui/geometry.hpp"

#include <unordered_map>
#include <vector>

namespace engine::ui {

// A picture filling the node's content box: the whole image, a sub-rectangle
// of it, or a cell of a grid atlas, multiplied by `color`. Tiled, the
// picture repeats from the top-left corner at `tile_scale` times its pixel
// size (in logical pixels), cut at the box's edges, along the axes
// `tile_x` and `tile_y` ask for; along an axis that does not repeat it is
// stretched over the box (a bar's texture repeats across and fills its
// height).
enum class ImageScaleMode : std::uint8_t { Stretch, Tiled };
struct ImageNode {
    asset::Handle<render::Image> image;
    render::Color color = render::Color::white();
    std::optional<render::Rect> rect;
    std::optional<render::TextureAtlas> atlas;  // takes precedence over `rect`
    ImageScaleMode mode = ImageScaleMode::Stretch;
    float tile_scale = 1;
    bool tile_x = true, tile_y = true;  // read when tiled
};

// Tiles past this many per image node are not drawn: a tiny tile in a large
// box would otherwise flood the frame.
inline constexpr int kMaxTilesPerImage = 4096;

// Marks the camera(s) that draw the interface.
struct UiCamera {};

// The depth each text node's glyphs take in each interface camera's view:
// above the node's background, borders and image, below its outline and
// every node drawn after it. Rewritten by `extract_ui_nodes` every frame.
struct UiContentDepths {
    std::unordered_map<Entity, std::unordered_map<Entity, float>> by_camera;
};

// Where `r` (physical pixels of a `target`-sized viewport) lies in the
// world `view` shows: its centre and size in world units.
struct ViewRect {
    Vec2 center, size;
};
ViewRect to_view(const render::CameraDraw& view, Vec2 target, const ScreenRect& r);

// Pushes `r` (physical pixels of a `target`-sized viewport) cut to `clip`
// into `view` at depth `z`; with an image, `src` is the part of it shown
// over the whole of `r` and is cut in proportion. False when nothing of it
// remains to draw.
bool push_ui_rect(render::CameraDraw& view, Vec2 target, ScreenRect r, const ScreenRect& clip, render::Color color,
                  float z, render::ImageId image = {}, render::Rect src = {});

void extract_ui_nodes(World& world);

// Registers the interface's extraction steps. Adding it a second time (an
// app that adds it beside the default modules) changes nothing.
struct UiRenderPlugin {
    void build(App& app) const;
};

}  // namespace engine::ui
