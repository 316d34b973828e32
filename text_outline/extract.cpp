/*
 * Turns the laid-out glyphs of interface texts into extra tinted quads for the render frame. For
 * each text that passes the checks, the extraction pass first builds a list of shifted glyph
 * copies grouped into runs, then works out where the layout lands on screen, and last pushes one
 * quad per listed glyph into each camera view that has a depth for the node. The copy list is a
 * scratch buffer shared by all texts of a pass, so it is cleared before each one.
 */
#include "text_outline/extract.hpp"

#include "engine/ui/extract.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_layout.hpp"

namespace text_outline::extract {

using engine::render::ImageId;
namespace render = engine::render;
namespace text = engine::text;
namespace ui = engine::ui;

std::array<text::Vec2, 4> outline_offsets(float w) { return {{{w, 0}, {-w, 0}, {0, w}, {0, -w}}}; }

void append_outline_copies(const text::TextLayout& layout, std::span<const ImageId> pages, float w,
                           OutlineCopies& out) {
    // Written as a negated test so that NaN, which fails every comparison, returns here too.
    if (!(w > 0)) return;
    for (const text::Vec2 offset : outline_offsets(w)) {
        // Reset for each copy: otherwise its first glyph could join the previous copy's last run
        // and be drawn with that run's shift. It also keeps `back()` from being called on an empty
        // list.
        bool open = false;  // whether out.runs.back() belongs to this copy
        for (std::uint32_t i = 0; i < layout.glyphs.size(); ++i) {
            const std::uint32_t page_index = layout.glyphs[i].atlas_page;
            const ImageId page = page_index < pages.size() ? pages[page_index] : ImageId{};
            if (!page) continue;
            const auto at = static_cast<std::uint32_t>(out.glyphs.size());
            // A new run starts empty at `at` and grows by one per glyph. With pages A, A, none, A,
            // B the first copy stores glyphs 0, 1, 3, 4 and the runs [0, 3) and [3, 4); the second
            // copy starts at 4.
            if (!open || out.runs.back().image != page) out.runs.push_back({offset, page, at, at});
            open = true;
            out.glyphs.push_back(i);
            ++out.runs.back().end;
        }
    }
}

namespace {

// The render image of every atlas page, in page order.
std::vector<ImageId> page_images(const text::TextGlyphs& glyphs, const render::RenderAssets& assets) {
    std::vector<ImageId> pages;
    pages.reserve(glyphs.pages.size());
    // Pages without an image keep their slot, because glyphs look pages up by position; dropping
    // one would shift all later pages.
    for (const auto& h : glyphs.pages) pages.push_back(assets.image(h.id()));
    return pages;
}

render::Rect atlas_source(const text::PositionedGlyph& glyph) {
    return {static_cast<float>(glyph.atlas_rect.x), static_cast<float>(glyph.atlas_rect.y),
            static_cast<float>(glyph.atlas_rect.width), static_cast<float>(glyph.atlas_rect.height)};
}

// Where an interface text's layout lands on screen: its content box's
// top-left corner (less a text field's sideways scroll, in logical pixels)
// and the screen pixels per layout pixel on each axis (a node scaled by its
// UiTransform scales its glyphs with it).
struct UiPlacement {
    float ox, oy, kx, ky;

    UiPlacement(const ui::ComputedNode& c, const ui::UiGlobalTransform& g, float layout_scale, float scroll_x) {
        const ui::ScreenRect content = ui::content_box(c, g);
        // With an inverse scale factor of 0.5, a layout scale of 2 and a node scale of 1.5, this
        // is 1.5 / (0.5 × 2) = 1.5 screen pixels per layout pixel.
        kx = g.scale.x / (c.inverse_scale_factor * layout_scale);
        ky = g.scale.y / (c.inverse_scale_factor * layout_scale);
        // The scroll is in logical pixels, so the layout scale plays no part: a scroll of 10 at
        // node scale 1 and inverse factor 0.5 moves the text 20 pixels left.
        ox = content.x0 - scroll_x * g.scale.x / c.inverse_scale_factor;
        oy = content.y0;
    }
    ui::ScreenRect quad(const text::PositionedGlyph& glyph, text::Vec2 offset) const {
        const text::Vec2 tl = glyph.top_left();
        // The shift is added before scaling, so the rim grows with the node: 2 layout pixels at
        // `kx` 1.5 become 3 on screen.
        const float x = tl.x + offset.x, y = tl.y + offset.y;
        return {ox + x * kx, oy + y * ky, ox + (x + glyph.size.x) * kx, oy + (y + glyph.size.y) * ky};
    }
};

}  // namespace

void extract_ui_text_outlines(engine::World& world) {
    auto* frame = world.resource_unmarked<render::ExtractedFrame>();
    const auto* depths = world.resource<ui::UiContentDepths>();
    const auto* glyphs = world.resource<text::TextGlyphs>();
    const auto* assets = world.resource<render::RenderAssets>();
    if (!frame || !depths || !glyphs || !assets || depths->by_camera.empty()) return;
    const auto* viewport = world.resource<ui::UiViewport>();
    const ui::UiViewport vp = viewport ? *viewport : ui::UiViewport{};
    const engine::Vec2 target{vp.size.x * vp.scale_factor, vp.size.y * vp.scale_factor};
    const std::vector<ImageId> pages = page_images(*glyphs, *assets);
    OutlineCopies copies;
    ui::ClipCache clips(world);

    engine::QueryState qs;
    for (auto [e, t, info, c, g, outline] :
         engine::Query<engine::Entity, const text::Text&, const text::TextLayoutInfo&, const ui::ComputedNode&,
                       const ui::UiGlobalTransform&, const TextOutline&, engine::With<ui::UiText>>(
             world, qs, 0, world.change_tick())) {
        if (!c.visible || !(c.size.x > 0) || !(c.size.y > 0)) continue;
        const text::TextLayout& layout = info.layout;
        // Both scales are divisors in `UiPlacement`, so this test must stay ahead of its
        // construction.
        if (info.generation == 0 || !(c.inverse_scale_factor > 0) || !(layout.scale_factor > 0)) continue;
        copies.clear();
        append_outline_copies(layout, pages, outline_pixels(outline.width, layout.scale_factor), copies);
        if (copies.runs.empty()) continue;
        // A text field shows its line shifted by its scroll and cut to its
        // content box; its outline goes with it.
        const ui::TextInputCaret* scroll =
            world.has<ui::TextInputField>(e) ? world.get<ui::TextInputCaret>(e) : nullptr;
        const UiPlacement place(c, g, layout.scale_factor, scroll ? scroll->scroll_x : 0.0f);
        const ui::ScreenRect clip =
            scroll ? clips.of(e).intersect(ui::content_box(c, g)) : clips.of(e);
        for (const auto& [camera, content] : depths->by_camera) {
            const auto depth = content.find(e);
            render::CameraDraw* view = frame->view_of(camera);
            if (depth == content.end() || !view) continue;
            for (const OutlineRun& run : copies.runs) {
                for (std::uint32_t i = run.first; i < run.end; ++i) {
                    // Two lookups are needed: a run's range counts entries of `copies.glyphs`, and
                    // those entries are the layout's glyph indices. The two differ once a glyph is
                    // left out, and in every copy after the first.
                    const text::PositionedGlyph& glyph = layout.glyphs[copies.glyphs[i]];
                    ui::push_ui_rect(*view, target, place.quad(glyph, run.offset), clip,
                                     outline_color(outline, text_alpha(t, glyph)), depth->second, run.image,
                                     atlas_source(glyph));
                }
            }
        }
    }
}

}  // namespace text_outline::extract
