#pragma once
// The render plugin.
//
// Frame: in the Extract stage, inside RenderExtractSet, run in this order
//   PrepareRenderAssets  upload new or modified assets, free dropped ones
//   ExtractCameras       one view per active camera, ascending order;
//                        every ViewVisibility reset to false but those of
//                        mesh entities (kept by ExtractMeshes, see
//                        mesh_extract.hpp)
//   ExtractSprites, ExtractMeshes, ExtractWorldTextGlyphs, ExtractUiNodes,
//   ExtractUiGlyphs      fill the views' lists
// and after RenderExtractSet, RenderDrawSet draws the views and presents.
// Other plugins add steps with `.in_set<RenderExtractSet>()` and
// `.before<…>()` / `.after<…>()` one of the named steps, and push items into
// `ExtractedFrame` (text and interface code push their glyphs and node
// rectangles as sprite items into the views of their cameras).
//
// An entity is drawn by a camera when its InheritedVisibility is true and its
// RenderLayers share a layer with the camera's; ViewVisibility is set for
// entities some camera draws.
//
// Without a `RenderDevice` holding a renderer (headless mode) everything but
// the drawing happens: the lists are filled, with GPU ids handed out as if
// uploaded, so extraction can be tested without a GPU.
#include "engine/app/app.hpp"
#include "engine/render/components.hpp"
#include "engine/render/gl/sampler.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

#include <filesystem>

namespace engine::render {

// The sampler of every image that sets none of its own (a resource, read
// each frame, so a change takes effect at the next draw).
struct DefaultImageSampler {
    gl::SamplerDesc desc;
};

// An entity's world transform as draw items carry it.
inline Affine2 to_render(const engine::Affine2& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }

// Named extraction steps (sets of the Extract stage, in this order).
struct PrepareRenderAssets {};
struct ExtractCameras {};
struct ExtractSprites {};
struct ExtractMeshes {};
struct ExtractWorldTextGlyphs {};
struct ExtractUiNodes {};
struct ExtractUiGlyphs {};
// Drawing and presenting, after RenderExtractSet.
struct RenderDrawSet {};

struct RenderPlugin {
    void build(App& app) const;
};

// Makes `C` drawable: an entity with it gets placement and visibility
// without asking.
template <class C>
void require_drawable(App& app) {
    app.register_required<C, Transform>();
    app.register_required<C, GlobalTransform>();
    app.register_required<C, Visibility>();
    app.register_required<C, InheritedVisibility>();
    app.register_required<C, ViewVisibility>();
}

// A camera target's or the window's pixels after the last drawn frame.
CaptureResult capture(World& world, const CameraTarget& target);
// The same, written to a PNG file; empty on success, else the error.
std::string save_screenshot(World& world, const CameraTarget& target, const std::filesystem::path& path);

}  // namespace engine::render
