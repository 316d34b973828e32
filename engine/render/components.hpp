#pragma once
// The world side of rendering: camera, sprite and mesh components, material
// assets, the GPU ids of assets and the frame's extracted draw lists. The
// systems that fill and draw them are in plugin.hpp.
//
// This header stays free of the ECS system machinery (and the renderer's own
// header) so that code talking to the Renderer can use these types too.
#include "engine/asset/assets.hpp"
#include "engine/asset/types.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/draw_items.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::platform {
class Window;
}  // namespace engine::platform

namespace engine::render {

using asset::AssetId;
using asset::Handle;

// ---- components --------------------------------------------------------

// Where a camera draws: the window, or an image asset.
struct CameraTarget {
    Handle<Image> image;  // null: the window
    static CameraTarget window() { return {}; }
    static CameraTarget to_image(Handle<Image> h) { return {std::move(h)}; }
    bool is_window() const { return !image; }
};

// A 2-D camera; place it with Transform and give it an OrthographicProjection
// (the default one is used when absent).
struct Camera2d {
    int order = 0;
    ClearMode clear = ClearMode::Color;
    Color clear_color = Color::linear(0, 0, 0, 1);
    CameraTarget target;
    // Physical pixels per logical pixel of an image target; may change at
    // run time.
    float target_scale_factor = 1;
    bool active = true;
    std::optional<Viewport> viewport;
};

// Which layers an entity is on, or a camera sees: bit n is layer n. An
// entity or camera without the component is on layer 0 only.
struct RenderLayers {
    std::uint32_t mask = 1;
    static RenderLayers layer(unsigned n) { return {1u << n}; }
    RenderLayers with(unsigned n) const { return {mask | (1u << n)}; }
    bool intersects(RenderLayers other) const { return (mask & other.mask) != 0; }
    friend bool operator==(const RenderLayers&, const RenderLayers&) = default;
};

// A cell of a grid atlas laid over the sprite's image.
struct TextureAtlas {
    Handle<asset::TextureAtlasLayout> layout;
    std::uint32_t index = 0;
};

// A textured or plain-colour rectangle, placed by GlobalTransform.
struct Sprite {
    Handle<Image> image;  // null: a plain `color` rectangle
    Color color = Color::white();
    std::optional<Vec2> custom_size;
    // (0, 0) centre, (−0.5, −0.5) bottom-left, (0.5, 0.5) top-right.
    Vec2 anchor;
    std::optional<Rect> rect;  // part of the image in pixels
    std::optional<TextureAtlas> atlas;  // takes precedence over `rect`
    bool flip_x = false;
    bool flip_y = false;
};

struct Mesh2d {
    Handle<Mesh> mesh;
};

// A 32-bit value the vertex shader reads as instance_mesh_tag.
struct MeshTag {
    std::uint32_t value = 0;
};

// ---- material assets -----------------------------------------------------

struct MaterialTexture {
    std::uint32_t unit = 0;
    Handle<Image> image;
    // None: the image's own sampler, else the default one.
    std::optional<gl::SamplerDesc> sampler;
};

struct MaterialStorage {
    std::uint32_t binding = 0;
    Handle<asset::StorageBuffer> buffer;
};

// A custom material for 2-D meshes. Writing it through Assets::get_mut marks
// it modified: its bindings are resolved and its uniforms uploaded anew.
// While its shader, an image or a storage buffer is not on the GPU yet, its
// meshes are skipped and the check is repeated next frame.
struct Material2d {
    Handle<asset::Shader> shader;
    std::vector<MaterialTexture> textures;
    std::vector<UniformBinding> uniforms;
    std::vector<MaterialStorage> storage;
};

struct MeshMaterial2d {
    Handle<Material2d> material;
};

// ---- resources -------------------------------------------------------------

class Renderer;

// The renderer; without one (headless) nothing is drawn. The render plugin
// makes it on the primary window when the window layer has opened one;
// tests may insert their own.
struct RenderDevice {
    RenderDevice();
    RenderDevice(std::shared_ptr<platform::Window> window, std::unique_ptr<Renderer> renderer);
    RenderDevice(RenderDevice&&) noexcept;
    RenderDevice& operator=(RenderDevice&&) noexcept;
    ~RenderDevice();

    // A renderer on `window` (whose GL context becomes current); `error` says
    // why not when the device comes back without one.
    static RenderDevice on_window(std::shared_ptr<platform::Window> window, std::string& error);

    // Kept open for as long as the renderer uses its context.
    std::shared_ptr<platform::Window> window;
    std::unique_ptr<Renderer> renderer;
};

// GPU ids of assets, by asset slot.
class RenderAssets {
public:
    ImageId image(AssetId id) const { return find(images_, id); }
    MeshId mesh(AssetId id) const { return find(meshes_, id); }
    ShaderId shader(AssetId id) const { return find(shaders_, id); }
    StorageBufferId storage_buffer(AssetId id) const { return find(buffers_, id); }
    // None while the material waits for its shader, images or buffers.
    MaterialId material(AssetId id) const { return find(materials_, id); }
    // Moves on whenever a mesh or material gets, changes or loses its GPU id:
    // draw items kept from an earlier frame are stale then.
    std::uint64_t revision() const { return revision_; }

private:
    friend struct RenderAssetSync;
    template <class Id>
    struct Entry {
        std::uint32_t generation = 0;
        std::uint64_t version = 0;
        Id id;
        MaterialDesc desc;  // materials only: the bindings as resolved
    };
    template <class Id>
    static Id find(const std::vector<Entry<Id>>& v, AssetId id) {
        if (id.index >= v.size() || v[id.index].generation != id.generation) return {};
        return v[id.index].id;
    }
    std::vector<Entry<ImageId>> images_;
    std::vector<Entry<MeshId>> meshes_;
    std::vector<Entry<ShaderId>> shaders_;
    std::vector<Entry<StorageBufferId>> buffers_;
    std::vector<Entry<MaterialId>> materials_;
    std::uint32_t next_headless_id_ = 1;
    std::uint64_t revision_ = 0;
};

// What a camera draws this frame, besides its draw list.
struct ExtractedCamera {
    Entity entity;
    RenderLayers layers;
    AssetId target_image;  // none: the window
};

// The frame's draw lists: `views[i]` is drawn with `cameras[i]`'s details.
// Filled in every Extract stage (mesh items from a cache kept between
// frames, see mesh_extract.hpp); inspect it after App::update.
struct ExtractedFrame {
    std::vector<CameraDraw> views;
    std::vector<ExtractedCamera> cameras;

    // The draw list of a camera entity, null when it drew nothing this frame.
    const CameraDraw* view_of(Entity camera) const;
    CameraDraw* view_of(Entity camera);

    // Calls `add(view)` with the draw list of every camera sharing a layer
    // with `layers`; true when at least one does (the item is seen).
    template <class F>
    bool for_views_seeing(RenderLayers layers, F&& add) {
        bool seen = false;
        for (std::size_t i = 0; i < views.size(); ++i) {
            if (!cameras[i].layers.intersects(layers)) continue;
            add(views[i]);
            seen = true;
        }
        return seen;
    }
};

// Pixels read back from a target: RGBA8 sRGB bytes, top row first.
struct CapturedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
struct CaptureResult {
    CapturedImage image;
    std::string error;  // empty on success
    explicit operator bool() const { return error.empty(); }
};

}  // namespace engine::render
