#include "engine/text/plugin.hpp"

#include "engine/asset/assets.hpp"
#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/log/log.hpp"
#include "engine/render/plugin.hpp"
#include "engine/text/outline.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/window/window.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace engine::text {

using render::RenderLayers;

namespace {

// glyph_quad, inlined into extraction's loop over every glyph of the frame.
[[gnu::always_inline]] inline GlyphQuad quad_of(const PositionedGlyph& glyph, float scale_factor,
                                                Vec2 block_top_left) {
    // Layout positions are physical pixels, y down; the quad is in logical
    // units, y up, so that the camera's factor brings it back to one texel
    // per physical pixel.
    return {{block_top_left.x + glyph.position.x / scale_factor, block_top_left.y - glyph.position.y / scale_factor},
            {glyph.size.x / scale_factor, glyph.size.y / scale_factor}};
}

// Makes `item` draw `glyph` of a text laid out at `scale_factor` and placed
// by `transform` at depth `z`, from the atlas page image `page`; written in
// place, as a frame's glyph items are made straight in its draw list.
[[gnu::always_inline]] inline void write_glyph_sprite(render::SpriteItem& item, const PositionedGlyph& glyph,
                                                      float scale_factor, Vec2 block_top_left,
                                                      const render::Affine2& transform, float z, Color color,
                                                      render::ImageId page) {
    const GlyphQuad quad = quad_of(glyph, scale_factor, block_top_left);
    item.image = page;
    item.color = color;
    item.rect = render::Rect{static_cast<float>(glyph.atlas_rect.x), static_cast<float>(glyph.atlas_rect.y),
                             static_cast<float>(glyph.atlas_rect.width), static_cast<float>(glyph.atlas_rect.height)};
    item.custom_size = quad.size;
    item.transform = transform;
    item.transform.tx += transform.a * quad.center.x + transform.c * quad.center.y;
    item.transform.ty += transform.b * quad.center.x + transform.d * quad.center.y;
    item.z = z;
}

}  // namespace

GlyphQuad glyph_quad(const PositionedGlyph& glyph, float scale_factor, Vec2 block_top_left) {
    return quad_of(glyph, scale_factor, block_top_left);
}

bool make_text_block(const Text& text, const TextLayoutSettings& settings, std::optional<float> max_width,
                     const asset::Assets<asset::FontAsset>* fonts, const DefaultFont* default_font,
                     float scale_factor, TextBlock& block) {
    block.sections.clear();
    block.sections.reserve(text.sections.size());
    for (const TextSpan& span : text.sections) {
        const asset::FontAsset* font = span_font(span.font, fonts, default_font);
        if (!font || !font->font) return false;
        TextSection s;
        s.text = span.text;
        s.font = font->font;
        s.size = span.size;
        s.weight = span.weight;
        s.smoothing = span.smoothing;
        s.features = span.features;
        s.line_height = settings.line_height;
        s.color = span.color;
        block.sections.push_back(std::move(s));
    }
    block.max_width = settings.linebreak == LineBreak::WordBoundary ? max_width : std::nullopt;
    block.justify = settings.justify;
    block.scale_factor = scale_factor;
    return true;
}

namespace {

struct CameraScale {
    RenderLayers layers;
    float scale_factor;
};

// The physical pixels per logical pixel of every active camera's target.
std::vector<CameraScale> camera_scales(Query<const render::Camera2d&, const RenderLayers*>& cameras,
                                       const window::PrimaryWindow* primary) {
    std::vector<CameraScale> out;
    cameras.for_each([&](const render::Camera2d& c, const RenderLayers* layers) {
        if (!c.active) return;
        float s = c.target.is_window() ? (primary ? primary->scale_factor : 1.0f) : c.target_scale_factor;
        if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
        out.push_back({layers ? *layers : RenderLayers{}, s});
    });
    return out;
}

// A text drawn by several cameras is rasterised for the finest of them; one
// drawn by none keeps the window's factor so it is ready when one appears.
float scale_for(const std::vector<CameraScale>& cameras, RenderLayers layers, const window::PrimaryWindow* primary) {
    float best = 0.0f;
    for (const CameraScale& c : cameras)
        if (c.layers.intersects(layers)) best = std::max(best, c.scale_factor);
    if (best > 0.0f) return best;
    return primary && primary->scale_factor > 0.0f ? primary->scale_factor : 1.0f;
}

void mark_changed_text2d(
    Query<Mut<TextLayoutState>, With<Text2d>, Or<Changed<Text>, Changed<TextLayoutSettings>, Changed<TextBounds>>>
        changed) {
    changed.for_each([](Mut<TextLayoutState> state) {
        TextLayoutState& s = state.bypass_change_detection();
        s.dirty = true;
        s.failed = false;
    });
}

void layout_text2d(Query<const Text&, const TextLayoutSettings&, const TextBounds&, const RenderLayers*,
                         Mut<TextLayoutInfo>, Mut<TextLayoutState>, With<Text2d>>
                       texts,
                   Query<const render::Camera2d&, const RenderLayers*> cameras, OptRes<window::PrimaryWindow> primary,
                   ResMut<TextGlyphs> glyphs_mut, OptRes<asset::Assets<asset::FontAsset>> fonts,
                   OptRes<DefaultFont> default_font) {
    const window::PrimaryWindow* window = primary.get();
    const std::vector<CameraScale> scales = camera_scales(cameras, window);
    GlyphCache* cache = nullptr;
    TextBlock block;
    texts.for_each([&](const Text& text, const TextLayoutSettings& settings, const TextBounds& bounds,
                       const RenderLayers* layers, Mut<TextLayoutInfo> info, Mut<TextLayoutState> state_mut) {
        const float scale = scale_for(scales, layers ? *layers : RenderLayers{}, window);
        const TextLayoutState& seen = state_mut.get();
        if (!seen.dirty && seen.scale_factor == scale) return;
        if (!make_text_block(text, settings, bounds.width, fonts.get(), default_font.get(), scale, block)) return;
        TextLayoutState& state = state_mut.bypass_change_detection();
        state.dirty = false;
        state.scale_factor = scale;
        if (!cache) cache = &glyphs_mut.bypass_change_detection().cache;
        try {
            if (!state.cache.update(block, *cache)) return;
        } catch (const std::exception& e) {
            state.failed = true;
            log::target("engine::text")->warn("world text not laid out: {}", e.what());
            return;
        }
        TextLayoutInfo& out = info.edit();
        out.layout = state.cache.layout();
        out.generation = state.cache.generation();
    });
}

// New atlas pages become image assets; a page with glyphs written since the
// last frame is copied whole into its image again, which the render plugin
// then uploads. The atlas keeps the page's pixels, so the image does not.
void sync_text_atlas(ResMut<TextGlyphs> glyphs_mut, ResMut<asset::Assets<render::Image>> images_mut) {
    TextGlyphs& glyphs = glyphs_mut.bypass_change_detection();
    GlyphAtlas& atlas = glyphs.cache.atlas();
    const auto page_image = [](const AtlasPage& page) {
        const int size = static_cast<int>(page.size());
        render::Image image(size, size, page.rgba());
        image.keep_pixels = false;
        return image;
    };
    for (std::size_t i = 0; i < atlas.page_count(); ++i) {
        AtlasPage& page = atlas.page(i);
        const auto dirty = page.take_dirty();
        if (i >= glyphs.pages.size()) {
            glyphs.pages.push_back(images_mut.bypass_change_detection().add(page_image(page)));
            continue;
        }
        if (!dirty) continue;
        render::Image* image = images_mut.bypass_change_detection().get_mut(glyphs.pages[i]);
        if (image) *image = page_image(page);
    }
}

void extract_text2d(Query<const Text&, const TextLayoutInfo&, const Anchor&, const TextBounds&,
                          const GlobalTransform&, const TextOutline*, const RenderLayers*,
                          const InheritedVisibility*, Opt<Mut<ViewVisibility>>, With<Text2d>>
                        texts,
                    ResMut<render::ExtractedFrame> frame_mut, Res<render::RenderAssets> assets,
                    Res<TextGlyphs> glyphs, Local<std::vector<render::ImageId>> page_ids) {
    render::ExtractedFrame& frame = frame_mut.bypass_change_detection();
    if (frame.views.empty()) return;
    // Kept between frames: the page list is rebuilt in place, not allocated.
    std::vector<render::ImageId>& pages = *page_ids;
    pages.clear();
    for (const auto& h : glyphs->pages) pages.push_back(assets->image(h.id()));

    texts.for_each([&](const Text& text, const TextLayoutInfo& info, const Anchor& anchor, const TextBounds& bounds,
                       const GlobalTransform& global, const TextOutline* outline, const RenderLayers* layers,
                       const InheritedVisibility* inherited, std::optional<Mut<ViewVisibility>> vv) {
        if (inherited && !inherited->visible) return;
        if (info.generation == 0 || info.layout.glyphs.empty()) return;
        const Vec2 top_left = anchored_top_left(anchor, anchored_size(info.layout, bounds));
        const render::Affine2 transform = render::to_render(global.affine);
        // The rim is drawn by each glyph's own quad (render::SpriteOutline),
        // in the glyph's physical pixels, which are its atlas texels.
        const float rim = outline ? outline_pixels(outline->width, info.layout.scale_factor) : 0.0f;
        const bool seen = frame.for_views_seeing(layers ? *layers : RenderLayers{}, [&](render::CameraDraw& view) {
            // One rim for the whole text, so that its glyphs are drawn as one
            // piece: all the text's rim, then all its ink, and a text in
            // front drawn whole over this one. The renderer multiplies the
            // rim's alpha by each glyph's, its span's alpha.
            const std::uint32_t rim_ref = rim > 0 ? view.add_outline({rim, outline->color}) : 0;
            // Glyphs of one span follow each other: its colour is worked out
            // when the span changes, not for every glyph.
            std::size_t section = static_cast<std::size_t>(-1);
            Color color;
            for (const PositionedGlyph& g : info.layout.glyphs) {
                const render::ImageId page = g.atlas_page < pages.size() ? pages[g.atlas_page] : render::ImageId{};
                if (!page) continue;
                // Colours come from the current spans: recolouring needs no layout.
                const bool spanned = g.section < text.sections.size();
                if (!spanned || g.section != section) {
                    color = spanned ? text.sections[g.section].color : g.color;
                    section = spanned ? g.section : static_cast<std::size_t>(-1);
                }
                render::SpriteItem& item = view.sprites.emplace_back();
                write_glyph_sprite(item, g, info.layout.scale_factor, top_left, transform, global.z, color, page);
                item.outline = rim_ref;
            }
        });
        if (seen && vv) vv->bypass_change_detection().set();
    });
}

// The face is part of the engine, so failing to read it is a broken build,
// not a missing file: say so and carry on, spans without a font stay empty.
void add_default_font(App& app) {
    if (app.world().has_resource<DefaultFont>()) return;
    asset::init_asset<asset::FontAsset>(app);
    auto loaded = load_default_font();
    if (!loaded) {
        log::target("engine::text")->error("the built-in default font could not be read: {}", loaded.error);
        return;
    }
    auto fonts = app.world().resource_mut<asset::Assets<asset::FontAsset>>();
    app.insert_resource(DefaultFont{fonts->edit().add(asset::FontAsset{std::move(loaded.font)})});
}

}  // namespace

void TextPlugin::build(App& app) const {
    if (!app.world().has_resource<render::ExtractedFrame>()) app.add_plugin(render::RenderPlugin{});
    app.init_resource<TextGlyphs>();
    add_default_font(app);

    app.register_required<Text2d, Text>();
    app.register_required<Text2d, TextLayoutSettings>();
    app.register_required<Text2d, Anchor>();
    app.register_required<Text2d, TextBounds>();
    app.register_required<Text2d, TextLayoutInfo>();
    app.register_required<Text2d, TextLayoutState>();
    render::require_drawable<Text2d>(app);

    app.add_systems(PostUpdate, chain(named<&mark_changed_text2d>(),
                                      named<&layout_text2d>()))
        .in_set<WorldTextLayoutSet>();

    app.configure_sets(
        Extract, set<SyncTextAtlas>().in_set<RenderExtractSet>().before<render::PrepareRenderAssets>(),
        set<PreExtractText2d>().in_set<RenderExtractSet>().after<render::ExtractCameras>().before<ExtractText2d>(),
        set<ExtractText2d>().in_set<render::ExtractWorldTextGlyphs>());
    app.add_systems(Extract, named<&sync_text_atlas>()).in_set<SyncTextAtlas>();
    app.add_systems(Extract, named<&extract_text2d>()).in_set<ExtractText2d>();
}

}  // namespace engine::text
