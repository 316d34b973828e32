/*
 * Carries the world's cameras and sprites into plain draw lists once per frame and hands those to
 * the renderer. Assets are synced first, so that handles can be turned into GPU image ids through
 * RenderAssets. The camera step then rebuilds the views in ExtractedFrame, the sprite step copies
 * its items into the views that see them, and the last step renders and presents. The order
 * matters: a sprite can go only into a view that already exists. Reading pixels back for captures
 * and screenshots goes through the same renderer, outside this chain.
 */
#include "engine/render/plugin.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/log/log.hpp"
#include "engine/render/assets_plugin.hpp"
#include "engine/render/device.hpp"
#include "engine/render/mesh_extract.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/window/window.hpp"

#include <algorithm>

namespace engine::render {

// Works because `cameras[i]` describes `views[i]`; extract_cameras fills both in step. The pointer
// lasts until `views` is next resized, so look it up again each frame. Null means the camera got
// no view, for instance because it is inactive.
const CameraDraw* ExtractedFrame::view_of(Entity camera) const {
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i].entity == camera) return &views[i];
    return nullptr;
}
CameraDraw* ExtractedFrame::view_of(Entity camera) {
    return const_cast<CameraDraw*>(std::as_const(*this).view_of(camera));
}

namespace {

// Makes the renderer once the window layer has opened the primary window.
// A renderer that cannot be made is reported once; the app then runs without
// drawing.
void ensure_render_device(World& world) {
    // The resource's presence, not a working renderer, ends the attempts: a failed device is
    // stored too, which is what keeps the error below from being logged again each frame.
    if (world.has_resource<RenderDevice>()) return;
    const auto* primary = world.resource<window::PrimaryWindow>();
    // The window may open some frames after the app starts. Returning without storing anything
    // leaves the next frame free to try again.
    if (!primary || !primary->handle) return;
    std::string error;
    RenderDevice device = RenderDevice::on_window(primary->handle, error);
    if (!device.renderer) log::target("engine::render")->error("no renderer, nothing will be drawn: {}", error);
    world.insert_resource(std::move(device));
}

void prepare_render_assets(World& world) {
    ensure_render_device(world);
    auto* device = world.resource_unmarked<RenderDevice>();
    // Uploading takes the assets' pending GPU work; that is bookkeeping, not
    // a change their readers wait for.
    RenderSyncSources sources;
    // These pointers may be null, as an asset type need not be registered; the unmarked access
    // keeps the daily sync from looking like a change to the collections.
    sources.images = world.resource_unmarked<asset::Assets<Image>>();
    sources.meshes = world.resource_unmarked<asset::Assets<Mesh>>();
    sources.shaders = world.resource_unmarked<asset::Assets<asset::Shader>>();
    sources.buffers = world.resource_unmarked<asset::Assets<asset::StorageBuffer>>();
    sources.materials = world.resource_unmarked<asset::Assets<Material2d>>();
    if (device && device->renderer) {
        // Set before the sync and before drawing, so this frame's samplers already follow the
        // current setting.
        if (const auto* sampler = world.resource<DefaultImageSampler>()) device->renderer->set_default_sampler(sampler->desc);
    }
    // A null renderer is a normal argument here: it stands for headless mode, in which the sync
    // still runs. RenderAssets is dereferenced unchecked, so RenderPlugin::build must have created
    // it.
    sync_render_assets(device ? device->renderer.get() : nullptr, *world.resource_unmarked<RenderAssets>(), sources);
}

void extract_cameras(Query<Entity, const Camera2d&, const OrthographicProjection*, const GlobalTransform*,
                           const RenderLayers*>
                         cameras,
                     Query<Mut<ViewVisibility>, Without<Mesh2d>> visibility, ResMut<ExtractedFrame> frame_mut,
                     Res<RenderAssets> assets) {
    // Cleared before the later steps set it again for what some camera sees. The bypass keeps this
    // per-frame reset from marking each entity as changed.
    visibility.for_each([](Mut<ViewVisibility> v) { v.bypass_change_detection().reset(); });

    struct Found {
        int order;
        Entity entity;
    };
    std::vector<Found> found;
    cameras.for_each([&](Entity e, const Camera2d& c, const OrthographicProjection*, const GlobalTransform*,
                         const RenderLayers*) {
        if (c.active) found.push_back({c.order, e});
    });
    // Stable, so cameras with equal order keep the order in which the query yielded them. Orders
    // 1, 0, 1 become 0, 1, 1 with the first of the two 1s still ahead.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.order < b.order; });

    ExtractedFrame& frame = frame_mut.bypass_change_detection();
    frame.cameras.clear();
    std::size_t n = 0;
    for (const Found& f : found) {
        // The sort needed just order and entity, so the other components are fetched again here.
        // The entity came from this same query a moment ago, which is why the result is
        // dereferenced unchecked.
        auto [e, c, projection, global, layers] = *cameras.get(f.entity);
        CameraView view;
        if (!c.target.is_window()) {
            view.target = RenderTarget::to_image(assets->image(c.target.image.id()));
            // Skipping happens before `n` grows and before `cameras` gets an entry, so the two
            // lists stay parallel. The camera is tried anew next frame.
            if (!view.target.image) continue;  // target image not on the GPU yet
        }
        view.order = c.order;
        view.target_scale_factor = c.target_scale_factor;
        view.clear = c.clear;
        view.clear_color = c.clear_color;
        if (projection) view.projection = *projection;
        if (global) {
            view.position = {global->affine.tx, global->affine.ty};
            view.z = global->z;
        }
        view.viewport = c.viewport;
        // Views are reused by position rather than rebuilt, so their item lists keep the memory of
        // earlier frames. Growing may move the elements; the reference is therefore taken after
        // it.
        if (frame.views.size() <= n) frame.views.resize(n + 1);
        CameraDraw& draw = frame.views[n++];
        draw.view = view;
        draw.sprites.clear();
        draw.meshes.clear();
        draw.outlines.clear();
        frame.cameras.push_back({e, layers ? *layers : RenderLayers{}, c.target.image.id()});
    }
    // Drops views left over from a frame with more cameras. With three views before and two now,
    // the third would otherwise still be drawn with its old items.
    frame.views.resize(n);
}

void extract_sprites(Query<const Sprite&, const GlobalTransform&, const RenderLayers*, const InheritedVisibility*,
                           Opt<Mut<ViewVisibility>>>
                         sprites,
                     ResMut<ExtractedFrame> frame_mut, Res<RenderAssets> assets,
                     OptRes<asset::Assets<asset::TextureAtlasLayout>> layouts) {
    ExtractedFrame& frame = frame_mut.bypass_change_detection();
    // With no view there is nobody to see a sprite, and the reset above already left its
    // visibility false.
    if (frame.views.empty()) return;
    sprites.for_each([&](const Sprite& sprite, const GlobalTransform& global, const RenderLayers* layers,
                         const InheritedVisibility* inherited, std::optional<Mut<ViewVisibility>> vv) {
        if (inherited && !inherited->visible) return;
        SpriteItem item;
        if (sprite.image) {
            item.image = assets->image(sprite.image.id());
            // An image without an id drops the sprite for this frame. Going on would leave
            // `item.image` empty, which means a plain coloured rectangle.
            if (!item.image) return;  // still loading
        }
        item.color = sprite.color;
        item.custom_size = sprite.custom_size;
        item.anchor = sprite.anchor;
        item.rect = sprite.rect;
        if (sprite.atlas) {
            const asset::TextureAtlasLayout* layout = layouts ? layouts->get(sprite.atlas->layout) : nullptr;
            if (!layout) return;
            // The atlas cell replaces the sprite's own `rect`; the two are not combined.
            item.rect = layout->cell(sprite.atlas->index);
            if (!item.rect) return;  // index past the last cell
        }
        item.transform = to_render(global.affine);
        // Mirroring the linear part about the anchor point: negate the
        // anchor too so that the sprite keeps its place.
        if (sprite.flip_x) {
            // Negating a and b mirrors the local x axis. For a scale of 1, width 10 and anchor x
            // 0.5, the anchor offset is 5; mirrored it is −1 × −0.5 × 10, again 5, so the quad
            // stays put.
            item.transform.a = -item.transform.a;
            item.transform.b = -item.transform.b;
            item.anchor.x = -item.anchor.x;
        }
        if (sprite.flip_y) {
            item.transform.c = -item.transform.c;
            item.transform.d = -item.transform.d;
            item.anchor.y = -item.anchor.y;
        }
        item.z = global.z;
        // The item is copied into each view whose layers match, so one sprite can be drawn by
        // several cameras. A sprite without RenderLayers uses the default set, as cameras do.
        const bool seen = frame.for_views_seeing(layers ? *layers : RenderLayers{},
                                                 [&](CameraDraw& view) { view.sprites.push_back(item); });
        if (seen && vv) vv->bypass_change_detection().set();
    });
}

void draw_frame(OptResMut<RenderDevice> device, Res<ExtractedFrame> frame) {
    if (!device || !(*device)->renderer) return;
    // Drawing changes the renderer but is no change to the resource that other systems should
    // react to.
    Renderer& renderer = *(*device).bypass_change_detection().renderer;
    renderer.render(frame->views);
    renderer.present();
}

}  // namespace

void RenderAssetsPlugin::build(App& app) const {
    // An app that has added its own asset plugin beforehand keeps it, settings included.
    if (!app.world().has_resource<asset::AssetServer>()) app.add_plugin(asset::AssetPlugin{});
    asset::init_asset<Image>(app);
    asset::init_asset<Mesh>(app);
    asset::init_asset<Material2d>(app);
}

void RenderPlugin::build(App& app) const {
    app.add_plugin(RenderAssetsPlugin{});
    app.init_resource<RenderAssets>();
    app.init_resource<ExtractedFrame>();

    app.register_required<Camera2d, OrthographicProjection>();
    app.register_required<Camera2d, Transform>();
    app.register_required<Camera2d, GlobalTransform>();
    require_drawable<Sprite>(app);
    require_drawable<Mesh2d>(app);

    // The chain also settles ties in depth: the phase sorts stably, so at equal z a sprite item
    // pushed by a later step is drawn over one pushed earlier. Moving a step changes what lies on
    // top.
    app.configure_sets(Extract, set<PrepareRenderAssets>().in_set<RenderExtractSet>(),
                       set<ExtractCameras>().in_set<RenderExtractSet>().after<PrepareRenderAssets>(),
                       set<ExtractSprites>().in_set<RenderExtractSet>().after<ExtractCameras>(),
                       set<ExtractMeshes>().in_set<RenderExtractSet>().after<ExtractSprites>(),
                       set<ExtractWorldTextGlyphs>().in_set<RenderExtractSet>().after<ExtractMeshes>(),
                       set<ExtractUiNodes>().in_set<RenderExtractSet>().after<ExtractWorldTextGlyphs>(),
                       set<ExtractUiGlyphs>().in_set<RenderExtractSet>().after<ExtractUiNodes>(),
                       set<RenderDrawSet>().after<RenderExtractSet>());
    app.add_systems(Extract, named<&prepare_render_assets>())
        .in_set<PrepareRenderAssets>();
    app.add_systems(Extract, named<&extract_cameras>()).in_set<ExtractCameras>();
    app.add_systems(Extract, named<&extract_sprites>()).in_set<ExtractSprites>();
    app.add_systems(Extract, named<&extract_meshes>()).in_set<ExtractMeshes>();
    app.add_systems(Extract, named<&draw_frame>()).in_set<RenderDrawSet>();
}

CaptureResult capture(World& world, const CameraTarget& target) {
    auto* device = world.resource<RenderDevice>();
    // Covers both a device not made yet and one whose creation failed.
    if (!device || !device->renderer) return {{}, "no renderer: nothing is drawn in headless mode"};
    ImageId image;
    if (!target.is_window()) {
        const auto* assets = world.resource<RenderAssets>();
        image = assets ? assets->image(target.image.id()) : ImageId{};
        if (!image) return {{}, "the target image is not on the GPU"};
    }
    Renderer& renderer = *device->renderer;
    // `image` is still empty for a window target and was checked above for an image target, so it
    // alone tells the two apart.
    const RenderTarget read_from = image ? RenderTarget::to_image(image) : RenderTarget::window();
    const platform::Size size = renderer.target_size(read_from);
    CaptureResult out;
    out.image.width = size.width;
    out.image.height = size.height;
    out.image.pixels = renderer.read_pixels(read_from);
    // Four bytes per pixel are expected: 640 × 480 needs 1,228,800. The cast comes first so that
    // the product is computed in size_t and not in int.
    if (out.image.pixels.empty() ||
        out.image.pixels.size() != static_cast<std::size_t>(size.width) * size.height * 4)
        out.error = "the target has no pixels to read";
    return out;
}

std::string save_screenshot(World& world, const CameraTarget& target, const std::filesystem::path& path) {
    auto shot = capture(world, target);
    // A failed capture returns before the path is touched, so an existing file there stays as it
    // was.
    if (!shot) return shot.error;
    const Result written = write_png(path, shot.image.width, shot.image.height, shot.image.pixels);
    return written ? std::string() : written.error();
}

}  // namespace engine::render
