/*
 * Turns laid-out interface nodes into sprites, once for each interface camera that has a view this
 * frame. extract_ui_nodes gets the stacking order and gives each camera a Painter, whose depth
 * moves forward as paint_node lays down the parts of a node from back to front. Plain parts end in
 * push_ui_rect, which clips in physical pixels and converts through to_view; rounded and gradient
 * ones go to the ShapePainter when there is one. Text is not drawn here: its depth is reserved and
 * recorded in UiContentDepths.
 */
#include "engine/ui/extract.hpp"

#include "engine/ecs/query.hpp"
#include "engine/render/components.hpp"
#include "engine/render/plugin.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/shape_paint.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_layout.hpp"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Maps a viewport rectangle in physical pixels to a centre and size in the camera's world,
// flipping y because screen y grows downwards. With an 800×600 target and projection, scale 1,
// origin (0.5, 0.5) and the camera at (0, 0), the rectangle from (0, 0) to (100, 50) gets centre
// (-350, 275) and size 100×50. Divides by `target`, so both its sides must be non-zero.
ViewRect to_view(const render::CameraDraw& view, Vec2 target, const ScreenRect& r) {
    const auto& p = view.view.projection;
    const float sx = p.width * p.scale / target.x, sy = p.height * p.scale / target.y;
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    return {{view.view.position.x + (cx / target.x - p.viewport_origin.x) * p.width * p.scale,
             view.view.position.y + (1 - cy / target.y - p.viewport_origin.y) * p.height * p.scale},
            {(r.x1 - r.x0) * sx, (r.y1 - r.y0) * sy}};
}

// Appends one sprite for the part of `r` inside `clip`. Returns false when nothing was added,
// which callers use to decide whether a depth was spent.
bool push_ui_rect(render::CameraDraw& view, Vec2 target, ScreenRect r, const ScreenRect& clip, render::Color color,
                  float z, render::ImageId image, render::Rect src) {
    // The unclipped rectangle is still needed below, to crop the image in proportion.
    const ScreenRect whole = r;
    r = r.intersect(clip);
    // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones before
    // to_view divides by it.
    if (r.empty() || color.a <= 0 || !(target.x > 0) || !(target.y > 0)) return false;
    render::SpriteItem item;
    item.color = color;
    if (image) {
        // Source pixels per screen pixel. If a 64-pixel-wide source covers x 0 to 100 and the clip
        // leaves 25 to 100, kx is 0.64 and the sprite shows source x 16 to 64: the picture is cut,
        // not squeezed.
        const float kx = src.width / (whole.x1 - whole.x0), ky = src.height / (whole.y1 - whole.y0);
        item.image = image;
        item.rect = render::Rect{src.x + (r.x0 - whole.x0) * kx, src.y + (r.y0 - whole.y0) * ky, (r.x1 - r.x0) * kx,
                                 (r.y1 - r.y0) * ky};
    }
    const ViewRect at = to_view(view, target, r);
    item.custom_size = at.size;
    item.transform.tx = at.center.x;
    item.transform.ty = at.center.y;
    item.z = z;
    view.sprites.push_back(item);
    return true;
}

namespace {

// The drawing cursor for one camera: `z` is the depth the next part gets, and a larger z is in
// front.
struct Painter {
    render::CameraDraw* view;
    Vec2 target;  // viewport size, physical pixels
    float z;
    float z_step;
    float z_limit;
    ShapePainter* shapes;  // null: rounded and gradient nodes drawn square

    // Moves forward only if a sprite was added, so parts that are clipped away or fully
    // transparent use up no depth.
    void rect(ScreenRect r, const ScreenRect& clip, render::Color color, render::ImageId image = {},
              render::Rect src = {}) {
        if (push_ui_rect(*view, target, r, clip, color, z, image, src)) step();
    }
    // At the limit, further parts share the last depth instead of leaving the camera's range.
    void step() { z = std::min(z + z_step, z_limit); }
};

// Whether a camera draws into the image this frame: what it holds then has
// its colours multiplied by alpha.
bool drawn_into(World& world, asset::AssetId image) {
    const auto* frame = world.resource<render::ExtractedFrame>();
    if (!frame) return false;
    for (const render::ExtractedCamera& cam : frame->cameras)
        if (cam.target_image == image) return true;
    return false;
}

// Draws the node's picture into its content box, stretched or tiled. It draws nothing while an
// asset is not available or when the source area or the box is empty.
void paint_image(World& world, Entity e, const ImageNode& node, const ComputedNode& c, const UiGlobalTransform& g,
                 const ScreenRect& box, const ScreenRect& clip, Painter& painter) {
    const auto* assets = world.resource<render::RenderAssets>();
    const auto* images = world.resource<asset::Assets<render::Image>>();
    if (!assets || !images) return;
    const render::ImageId id = assets->image(node.image.id());
    const render::Image* picture = images->get(node.image);
    if (!id || !picture) return;  // still loading
    // An atlas cell takes precedence over `rect`, and an atlas whose layout or cell cannot be
    // found draws nothing rather than the whole sheet. With neither set, the whole picture is
    // used.
    std::optional<render::Rect> src = node.rect;
    if (node.atlas) {
        const auto* layouts = world.resource<asset::Assets<asset::TextureAtlasLayout>>();
        const asset::TextureAtlasLayout* layout = layouts ? layouts->get(node.atlas->layout) : nullptr;
        src = layout ? layout->cell(node.atlas->index) : std::nullopt;
        if (!src) return;
    }
    if (!src) src = render::Rect{0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())};
    if (!(src->width > 0) || !(src->height > 0)) return;
    const ScreenRect content = content_box(c, g);
    if (content.empty()) return;
    const bool tiled = node.mode == ImageScaleMode::Tiled;
    // Tile size in physical pixels: a 32-pixel source with tile_scale 2, inverse_scale_factor 0.5
    // and node scale 1 gives k = 4 and tiles 128 wide. An axis that is not tiled gets one tile as
    // long as the content box.
    const float k = node.tile_scale / c.inverse_scale_factor;
    const float tw = tiled && node.tile_x ? src->width * k * g.scale.x : content.x1 - content.x0;
    const float th = tiled && node.tile_y ? src->height * k * g.scale.y : content.y1 - content.y0;
    if (!(tw > 0) || !(th > 0)) return;

    if (painter.shapes && ShapePainter::rounded(world, e)) {
        // The shader repeats the tiles itself: no tile count to bound.
        ShapeImage shape;
        shape.image = id;
        shape.content = content;
        shape.tile = {tw, th};
        const float w = static_cast<float>(picture->width()), h = static_cast<float>(picture->height());
        if (!(w > 0) || !(h > 0)) return;
        // Left, top, right and bottom of the source as fractions of the whole picture.
        shape.uv[0] = src->x / w;
        shape.uv[1] = src->y / h;
        shape.uv[2] = (src->x + src->width) / w;
        shape.uv[3] = (src->y + src->height) / h;
        shape.tint = node.color;
        shape.premultiplied = drawn_into(world, node.image.id());
        painter.z = std::min(painter.shapes->paint_image(world, e, c, g, box, shape, clip, *painter.view,
                                                         painter.target, painter.z, painter.z_step),
                             painter.z_limit);
        return;
    }
    if (!tiled) return painter.rect(content, clip, node.color, id, *src);
    // Tiles lie side by side, so they share one depth: the node's budget of
    // depths holds however many of them there are.
    const ScreenRect area = content.intersect(clip);
    // Counts every tile visited, clipped away or not, so the cap bounds the work of the loops as
    // well as the number of sprites.
    int drawn = 0;
    bool pushed = false;
    for (float y = content.y0; y < content.y1 && drawn < kMaxTilesPerImage; y += th) {
        for (float x = content.x0; x < content.x1 && drawn < kMaxTilesPerImage; x += tw) {
            ++drawn;
            const ScreenRect tile{x, y, x + tw, y + th};
            // The push stands first in the `||`; the other way round, short-circuiting would skip
            // every tile after the first one drawn.
            pushed = push_ui_rect(*painter.view, painter.target, tile, area, node.color, painter.z, id, *src) || pushed;
        }
    }
    if (pushed) painter.step();
}

// The selection and caret of the focused text field `e`, where it shows them.
struct FieldMarks {
    std::optional<ScreenRect> selection, caret;
    render::Color selection_color, caret_color;
};
// Both marks stay empty unless `e` has the focus and carries all the text field components read
// here. The selection does not depend on `visible`, so it stays while the caret is hidden.
FieldMarks field_marks(World& world, Entity e, const ComputedNode& c, const UiGlobalTransform& g) {
    FieldMarks m;
    const InputFocus* focus = world.resource<InputFocus>();
    if (!focus || focus->entity != e || !world.has<UiText>(e) || !world.has<TextInputField>(e)) return m;
    const TextInputCaret* caret = world.get<TextInputCaret>(e);
    const TextInputStyle* style = world.get<TextInputStyle>(e);
    if (!caret || !style || !(c.inverse_scale_factor > 0)) return m;
    const float k = g.scale.x / c.inverse_scale_factor;  // physical pixels per logical one
    const ScreenRect content = content_box(c, g);
    const float x0 = content.x0, y0 = content.y0, y1 = content.y1;
    if (caret->selection_x1 > caret->selection_x0) {
        m.selection = ScreenRect{x0 + caret->selection_x0 * k, y0, x0 + caret->selection_x1 * k, y1};
        m.selection_color = style->selection_color;
    }
    if (caret->visible) {
        // Snapped to whole pixels and at least one wide. With x0 = 10, caret_x = 7 and k = 1.5,
        // the caret starts at round(20.5) = 21 and is round(1.5) = 2 pixels wide.
        const float x = std::round(x0 + caret->caret_x * k);
        m.caret = ScreenRect{x, y0, x + std::max(1.0f, std::round(k)), y1};
        m.caret_color = style->caret_color;
    }
    return m;
}

// Paints one node; the order of the steps is the order in depth, so moving one changes what covers
// what. `content_depths` may be null, and then no depth is reserved for text.
void paint_node(World& world, Entity e, Painter& painter, ClipCache& clips,
                std::unordered_map<Entity, float>* content_depths) {
    const ComputedNode* c = world.get<ComputedNode>(e);
    const UiGlobalTransform* g = world.get<UiGlobalTransform>(e);
    if (!c || !g || !c->visible) return;
    const ScreenRect clip = clips.of(e);
    const ScreenRect box = border_box(*c, *g);
    const bool as_shape = painter.shapes && ShapePainter::wants(world, e);
    if (as_shape) {
        // The shape painter hands back the next depth to use; it is not given the limit, so the
        // clamp happens here.
        painter.z = std::min(painter.shapes->paint(world, e, *c, *g, box, clip, *painter.view, painter.target,
                                                   painter.z, painter.z_step),
                             painter.z_limit);
    } else if (const BackgroundColor* bg = world.get<BackgroundColor>(e)) {
        painter.rect(box, clip, bg->color);
    }
    // A node drawn as a shape skips the square background and these border strips.
    if (const BorderColor* bc = world.get<BorderColor>(e); bc && !as_shape) {
        const float l = c->border.left * g->scale.x, r = c->border.right * g->scale.x;
        const float t = c->border.top * g->scale.y, b = c->border.bottom * g->scale.y;
        // Top and bottom span the full width and the sides fit between them, so no corner is
        // painted twice, which would show with a translucent colour.
        painter.rect({box.x0, box.y0, box.x1, box.y0 + t}, clip, bc->top);
        painter.rect({box.x0, box.y1 - b, box.x1, box.y1}, clip, bc->bottom);
        painter.rect({box.x0, box.y0 + t, box.x0 + l, box.y1 - b}, clip, bc->left);
        painter.rect({box.x1 - r, box.y0 + t, box.x1, box.y1 - b}, clip, bc->right);
    }
    if (const ImageNode* image = world.get<ImageNode>(e)) paint_image(world, e, *image, *c, *g, box, clip, painter);
    const FieldMarks marks = field_marks(world, e, *c, *g);
    // A field's text scrolls inside its content box: what lies past it is hidden.
    const ScreenRect field_clip = marks.selection || marks.caret ? clip.intersect(content_box(*c, *g)) : clip;
    if (marks.selection) painter.rect(*marks.selection, field_clip, marks.selection_color);
    // The step is taken although no sprite is added, leaving the text a depth of its own between
    // the selection and the caret.
    if (content_depths && world.get<UiText>(e)) {
        (*content_depths)[e] = painter.z;
        painter.step();
    }
    if (marks.caret) painter.rect(*marks.caret, field_clip, marks.caret_color);
    if (const Outline* o = world.get<Outline>(e); o && o->width > 0) {
        if (painter.shapes && ShapePainter::rounded(world, e)) {
            painter.z = std::min(painter.shapes->paint_outline(world, e, *c, *g, box, *o, clip, *painter.view,
                                                               painter.target, painter.z, painter.z_step),
                                 painter.z_limit);
            return;
        }
        // Outline width and offset are scaled to physical pixels. With k = 2, node scale 1, offset
        // 2 and width 1, a box starting at x = 100 gets a left strip from 94 to 96, then a gap of
        // 4.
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
    auto* frame = world.resource_unmarked<render::ExtractedFrame>();
    if (!frame) return;
    const UiViewport vp = world.init_resource<UiViewport>();
    const Vec2 target = vp.size * vp.scale_factor;
    std::vector<Entity> cameras;
    QueryState qs;
    for (Entity cam : Query<Entity, With<UiCamera>>(world, qs, 0, world.change_tick())) cameras.push_back(cam);
    if (cameras.empty()) return;
    const std::vector<Entity> order = ui_stack_order(world);
    ShapePainter* shapes = ShapePainter::begin(world);
    UiContentDepths& depths = world.init_resource<UiContentDepths>();
    // Depths from an earlier run must not survive for nodes or cameras that are no longer painted.
    depths.by_camera.clear();
    ClipCache clips(world);
    for (Entity cam : cameras) {
        render::CameraDraw* view = frame->view_of(cam);
        if (!view) continue;
        // Back to front in stacking order, in the front fifth of the
        // camera's depth range (items are kept for camera z − item z in
        // [near, far]), so the interface covers what the camera's world shows.
        const auto& p = view->view.projection;
        // With the view at z 1000, near 0 and far 1000, lo is 0, hi is 1000 and the band is 200
        // deep: painting starts at 750 and the budgeted steps end by 950, below the limit at hi.
        const float lo = view->view.z - p.far, hi = view->view.z - p.near;
        const float band = 0.2f * (hi - lo);
        // At most 13 per node: background, 4 border sides, image (all its
        // tiles at one depth), selection, text, caret, 4 outline sides.
        const float items = static_cast<float>(order.size() * 13 + 1);
        // Ten nodes make 131 items, so a step is band / 131. The extra 1 keeps the divisor above
        // zero when there are no nodes. Each camera starts again from its own back depth.
        Painter painter{view, target, hi - 0.05f * (hi - lo) - band, band / items, hi, shapes};
        auto& content = depths.by_camera[cam];
        for (Entity e : order) paint_node(world, e, painter, clips, &content);
    }
    if (shapes) shapes->finish(world);
}

namespace {
// Present once the interface's extraction is registered.
struct UiRenderRegistered {};
}  // namespace

void UiRenderPlugin::build(App& app) const {
    // Building the plugin a second time would add both systems again and draw the interface twice.
    if (app.world().has_resource<UiRenderRegistered>()) return;
    app.insert_resource(UiRenderRegistered{});
    app.add_systems(Extract, extract_ui_nodes).in_set<render::ExtractUiNodes>();
    app.add_systems(Extract, extract_ui_text).in_set<render::ExtractUiGlyphs>();
}

}  // namespace engine::ui
