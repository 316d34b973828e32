#include "engine/ui/text.hpp"

#include "engine/asset/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/log/log.hpp"
#include "engine/render/plugin.hpp"
#include "engine/text/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_layout.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine::ui {

layout::MeasureFunc ui_text_measure(std::shared_ptr<const text::TextBlock> block, bool wraps,
                                    text::GlyphCache& glyphs) {
    // Layout asks for several widths (min-content, max-content, the width it
    // settles on), and several of its questions come to the same wrap width:
    // the sizes already worked out for this block are kept with the measure,
    // which a new text or new settings replace.
    struct Measured {
        std::optional<float> width;
        text::Vec2 size;
    };
    auto measured = std::make_shared<std::vector<Measured>>();
    return [block = std::move(block), wraps, cache = &glyphs,
            measured = std::move(measured)](const layout::MeasureInput& in) -> layout::Size {
        std::optional<float> width;
        if (wraps) {
            if (in.known_width)
                width = *in.known_width;
            else if (in.available_width.is_definite())
                width = in.available_width.value;
            else if (in.available_width.kind == layout::AvailableSpace::Kind::MinContent)
                width = 0.0f;
            if (width && !(*width >= 0)) width = 0.0f;  // NaN or negative room: as narrow as it goes
        }
        const auto seen = std::find_if(measured->begin(), measured->end(),
                                       [&](const Measured& m) { return m.width == width; });
        if (seen != measured->end())
            return {in.known_width.value_or(seen->size.x), in.known_height.value_or(seen->size.y)};
        text::TextBlock b = *block;
        b.max_width = width;
        text::TextLayout laid;
        try {
            laid = text::layout_text(b, *cache);
        } catch (const std::exception&) {
            return {in.known_width.value_or(0.0f), in.known_height.value_or(0.0f)};
        }
        // A handful of widths per text is the usual; a box resized without
        // end would otherwise grow the list.
        if (measured->size() >= 8) measured->erase(measured->begin());
        measured->push_back({width, laid.size});
        return {in.known_width.value_or(laid.size.x), in.known_height.value_or(laid.size.y)};
    };
}

std::optional<float> ui_text_advance(World& world, Entity e, std::size_t bytes) {
    const UiTextState* state = world.get<UiTextState>(e);
    auto* glyphs = world.resource_unmarked<text::TextGlyphs>();  // glyph cache fill
    if (!state || !state->block || !glyphs || state->block->sections.empty()) return std::nullopt;
    if (bytes == 0) return 0.0f;
    text::TextBlock b = *state->block;
    b.sections.resize(1);
    b.max_width.reset();
    const std::string shown = b.sections[0].text;
    // A closing letter keeps trailing spaces from hanging out of the width.
    const auto width_of = [&](std::string s) {
        b.sections[0].text = std::move(s);
        const text::TextLayout l = text::layout_text(b, glyphs->cache);
        return l.lines.empty() ? 0.0f : l.lines[0].width;
    };
    try {
        return width_of(shown.substr(0, std::min(bytes, shown.size())) + "x") - width_of("x");
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// Physical pixels per logical one, as the layout system computes it.
float interface_scale(const UiViewport* viewport, const UiScale* zoom) {
    const float z = zoom && zoom->value > 0 && std::isfinite(zoom->value) ? zoom->value : 1.0f;
    const float s = (viewport ? viewport->scale_factor : 1.0f) * z;
    return s > 0 && std::isfinite(s) ? s : 0.0f;
}

void mark_changed_ui_text(
    Query<Mut<UiTextState>, With<UiText>, Or<Changed<text::Text>, Changed<text::TextLayoutSettings>>> changed) {
    changed.for_each([](Mut<UiTextState> state) { state.bypass_change_detection().dirty = true; });
}

// Gives every changed text node a measure of its new text (and so a new
// size in this frame's layout).
void measure_ui_text(Query<const text::Text&, const text::TextLayoutSettings&, Mut<ContentSize>, Mut<UiTextState>,
                           With<UiText>>
                         texts,
                     OptRes<UiViewport> viewport, OptRes<UiScale> zoom, OptResMut<text::TextGlyphs> glyphs_mut,
                     OptRes<asset::Assets<asset::FontAsset>> fonts, OptRes<text::DefaultFont> default_font) {
    if (!glyphs_mut) return;
    text::GlyphCache& cache = (*glyphs_mut).bypass_change_detection().cache;
    const float scale = interface_scale(viewport.get(), zoom.get());
    if (!(scale > 0)) return;
    texts.for_each([&](const text::Text& t, const text::TextLayoutSettings& settings, Mut<ContentSize> content,
                       Mut<UiTextState> state_mut) {
        const UiTextState& seen = state_mut.get();
        if (!seen.dirty && seen.scale_factor == scale && seen.glyphs == &cache) return;
        auto block = std::make_shared<text::TextBlock>();
        if (!text::make_text_block(t, settings, std::nullopt, fonts.get(), default_font.get(), scale, *block))
            return;  // fonts loading
        UiTextState& state = state_mut.bypass_change_detection();
        state.dirty = false;
        state.scale_factor = scale;
        state.glyphs = &cache;
        state.wraps = settings.linebreak == text::LineBreak::WordBoundary;
        state.block = std::move(block);
        ContentSize& size = content.edit();
        size.measure = ui_text_measure(state.block, state.wraps, cache);
        ++size.revision;
    });
}

// Lays each text out at its node's final content width.
void layout_ui_text(
    Query<Entity, const ComputedNode&, Mut<text::TextLayoutInfo>, Mut<UiTextState>, With<UiText>> texts,
    OptResMut<text::TextGlyphs> glyphs_mut) {
    if (!glyphs_mut) return;
    text::GlyphCache* cache = nullptr;
    texts.for_each([&](Entity e, const ComputedNode& c, Mut<text::TextLayoutInfo> info, Mut<UiTextState> state_mut) {
        const UiTextState& seen = state_mut.get();
        if (!seen.block) return;
        const float width = std::max(0.0f, c.inner_size().x * c.inverse_scale_factor);
        if (seen.laid_out == seen.block && seen.width == width) return;
        UiTextState& state = state_mut.bypass_change_detection();
        state.laid_out = state.block;
        state.width = width;
        text::TextBlock block = *state.block;
        // The box was sized from the measured text and then rounded to whole
        // physical pixels: a pixel of slack keeps that rounding from
        // wrapping the text's last word.
        if (state.wraps) block.max_width = width + 1.0f / state.block->scale_factor;
        if (!cache) cache = &(*glyphs_mut).bypass_change_detection().cache;
        try {
            if (!state.cache.update(block, *cache)) return;
        } catch (const std::exception& ex) {
            log::target("engine::ui")->warn("text of node {} not laid out: {}", e, ex.what());
            return;
        }
        text::TextLayoutInfo& out = info.edit();
        out.layout = state.cache.layout();
        out.generation = state.cache.generation();
    });
}

// The smallest rectangle holding every glyph quad of `glyphs` placed as
// extract_ui_text places them: computed from the same corners, so a glyph
// cut away whole by a clip lies in no clip this box meets.
ScreenRect ink_box(const std::vector<text::PositionedGlyph>& glyphs, float ox, float oy, float kx, float ky) {
    float x0 = glyphs.front().top_left().x, y0 = glyphs.front().top_left().y, x1 = x0, y1 = y0;
    for (const text::PositionedGlyph& glyph : glyphs) {
        const text::Vec2 tl = glyph.top_left();
        x0 = std::min(x0, tl.x);
        y0 = std::min(y0, tl.y);
        x1 = std::max(x1, tl.x + glyph.size.x);
        y1 = std::max(y1, tl.y + glyph.size.y);
    }
    const float ax = ox + x0 * kx, bx = ox + x1 * kx, ay = oy + y0 * ky, by = oy + y1 * ky;
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

}  // namespace

void extract_ui_text(World& world) {
    auto* frame = world.resource_unmarked<render::ExtractedFrame>();
    const auto* depths = world.resource<UiContentDepths>();
    const auto* glyphs = world.resource<text::TextGlyphs>();
    const auto* assets = world.resource<render::RenderAssets>();
    if (!frame || !depths || !glyphs || !assets || depths->by_camera.empty()) return;
    const UiViewport vp = world.init_resource<UiViewport>();
    const Vec2 target = vp.size * vp.scale_factor;
    std::vector<render::ImageId> pages;
    pages.reserve(glyphs->pages.size());
    for (const auto& h : glyphs->pages) pages.push_back(assets->image(h.id()));

    ClipCache clips(world);
    QueryState qs;
    for (auto [e, t, info, c, g] :
         Query<Entity, const text::Text&, const text::TextLayoutInfo&, const ComputedNode&, const UiGlobalTransform&,
               With<UiText>>(world, qs, 0, world.change_tick())) {
        if (!c.visible || info.generation == 0 || info.layout.glyphs.empty()) continue;
        if (!(c.inverse_scale_factor > 0) || !(info.layout.scale_factor > 0)) continue;
        const ScreenRect inner = content_box(c, g);
        // A text field shows its line shifted by its scroll, cut to its
        // content box so that nothing spills over its neighbours.
        const TextInputCaret* scroll = world.has<TextInputField>(e) ? world.get<TextInputCaret>(e) : nullptr;
        const ScreenRect clip = scroll ? clips.of(e).intersect(inner) : clips.of(e);
        // Glyphs are physical pixels of the layout's scale factor; a node
        // scaled by its UiTransform scales its glyph quads with it.
        const float kx = g.scale.x / (c.inverse_scale_factor * info.layout.scale_factor);
        const float ky = g.scale.y / (c.inverse_scale_factor * info.layout.scale_factor);
        const float ox = inner.x0 - (scroll ? scroll->scroll_x * g.scale.x / c.inverse_scale_factor : 0.0f);
        const float oy = inner.y0;
        // A text wholly outside its clip (a line scrolled out of its list)
        // gives no quad: its glyphs' extent is checked before any of them.
        if (ink_box(info.layout.glyphs, ox, oy, kx, ky).intersect(clip).empty()) continue;
        for (const auto& [camera, content] : depths->by_camera) {
            const auto at = content.find(e);
            render::CameraDraw* view = frame->view_of(camera);
            if (at == content.end() || !view) continue;
            for (const text::PositionedGlyph& glyph : info.layout.glyphs) {
                const render::ImageId page =
                    glyph.atlas_page < pages.size() ? pages[glyph.atlas_page] : render::ImageId{};
                if (!page) continue;  // the page is not on the GPU yet
                // Colours come from the current spans: recolouring needs no layout.
                const text::Color col =
                    glyph.section < t.sections.size() ? t.sections[glyph.section].color : glyph.color;
                const text::Vec2 tl = glyph.top_left();
                const ScreenRect quad{ox + tl.x * kx, oy + tl.y * ky, ox + (tl.x + glyph.size.x) * kx,
                                      oy + (tl.y + glyph.size.y) * ky};
                const render::Rect src{static_cast<float>(glyph.atlas_rect.x), static_cast<float>(glyph.atlas_rect.y),
                                       static_cast<float>(glyph.atlas_rect.width),
                                       static_cast<float>(glyph.atlas_rect.height)};
                push_ui_rect(*view, target, quad, clip, col, at->second, page, src);
            }
        }
    }
}

void UiTextPlugin::build(App& app) const {
    app.register_required<UiText, Node>();
    app.register_required<UiText, text::Text>();
    app.register_required<UiText, text::TextLayoutSettings>();
    app.register_required<UiText, text::TextLayoutInfo>();
    app.register_required<UiText, ContentSize>();
    app.register_required<UiText, UiTextState>();
    app.add_systems(PostUpdate, chain(named<&mark_changed_ui_text>(),
                                      named<&measure_ui_text>()))
        .in_set<UiContentSet>();
    app.add_systems(PostUpdate, named<&layout_ui_text>()).in_set<UiTextLayoutSet>();
    // World text and interface text share the glyph cache: world text is laid
    // out first, so glyphs enter the cache in the same order every frame.
    app.configure_sets(PostUpdate, set<WorldTextLayoutSet>().before<UiContentSet>(), set<UiContentSet>());
}

}  // namespace engine::ui
