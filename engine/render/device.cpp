/*
 * Mirrors asset collections into per-slot tables of GPU ids, held in RenderAssets, and sets up the
 * device whose renderer does the uploads. sync_render_assets runs one pass per kind of asset: each
 * first clears the entries of removed assets, then compares every asset's generation and version
 * with its table entry and sends just what differs. Materials are resolved through the tables the
 * earlier passes filled, so they come last. With a null renderer the same bookkeeping runs, but
 * ids come from a counter.
 */
#include "engine/render/device.hpp"

#include "engine/log/log.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"

#include <optional>

namespace engine::render {

namespace {

auto logger() { return log::target("engine::render"); }

// Growing the table moves its entries, so the reference holds only until the next call on the same
// table. An index of 5 in a table of 3 grows it to 6; the new entries start without an id.
template <class Entry>
Entry& entry_for(std::vector<Entry>& v, AssetId id) {
    if (id.index >= v.size()) v.resize(id.index + 1);
    return v[id.index];
}

}  // namespace

// These members are defined here, where Renderer is a complete type: the header only declares it,
// and unique_ptr needs the full type to destroy it.
RenderDevice::RenderDevice() = default;
RenderDevice::RenderDevice(std::shared_ptr<platform::Window> w, std::unique_ptr<Renderer> r)
    : window(std::move(w)), renderer(std::move(r)) {}
RenderDevice::RenderDevice(RenderDevice&&) noexcept = default;
RenderDevice& RenderDevice::operator=(RenderDevice&&) noexcept = default;
RenderDevice::~RenderDevice() {
    renderer.reset();  // while its window's context still exists
    window.reset();
}

RenderDevice RenderDevice::on_window(std::shared_ptr<platform::Window> window, std::string& error) {
    error.clear();
    if (!window) {
        error = "no window";
        return {};
    }
    // Creating the renderer makes GL calls, which need a current context, so this comes first.
    window->make_current();
    auto r = Renderer::create(*window);
    if (!r) {
        error = r.error();
        return {};
    }
    // The window is moved only now, after create has used it; the device then shares ownership of
    // it.
    return RenderDevice(std::move(window), std::move(r.value()));
}

// Brings the GPU copies of assets in line with the asset collections.
struct RenderAssetSync {
    // Null when headless; the passes test it before each call.
    Renderer* renderer;
    RenderAssets& ra;

    template <class Id>
    Id headless_id() {
        // One counter serves all kinds of asset: if an image takes 1, a mesh added next takes 2.
        return Id{ra.next_headless_id_++};
    }

    // True when an entry was dropped.
    template <class T, class Id, class Remove>
    bool drop_removed(const asset::Assets<T>& assets, std::vector<RenderAssets::Entry<Id>>& entries,
                      Remove&& remove) {
        bool dropped = false;
        for (AssetId id : assets.removed()) {
            // The generation tells apart assets that used the same slot in turn. An entry of
            // another generation does not belong to the removed asset and must stay.
            if (id.index >= entries.size() || entries[id.index].generation != id.generation) continue;
            // `remove` runs only with a renderer and a valid id, so the callers' lambdas may use
            // the renderer unchecked.
            if (renderer && entries[id.index].id) remove(entries[id.index].id);
            entries[id.index] = {};
            dropped = true;
        }
        return dropped;
    }

    // What the renderer gets of an image: pixels it uploads and then drops,
    // so that no image is held twice in main memory. The asset's own pixels
    // stay when it keeps them (it is painted into); otherwise they move over
    // and only the size and sampler stay behind.
    static Image upload_copy(Image& image) {
        Image copy = image.keep_pixels ? image : image.take_pixels();
        // Matters for an asset that keeps its pixels: its copy would otherwise carry the flag
        // along. The asset's own flag is untouched.
        copy.keep_pixels = false;
        return copy;
    }

    void images(asset::Assets<Image>& assets) {
        drop_removed(assets, ra.images_, [&](ImageId i) { renderer->remove_image(i); });
        assets.for_each([&](AssetId id, const Image& image) {
            auto& e = entry_for(ra.images_, id);
            const std::uint64_t version = assets.version(id);
            if (e.generation == id.generation && e.version == version) return;
            // A new generation means a new asset in the slot, which needs its own id. An edited
            // image keeps its id through set_image, so materials naming it need no rebind and the
            // revision stays put.
            const bool fresh = e.generation != id.generation;
            if (!fresh && !image.has_pixels()) {
                // Edited after its pixels were dropped: nothing to send.
                logger()->warn("image asset {} was modified but keeps no CPU pixels; the GPU copy is unchanged",
                               id.index);
                // Recording the version makes the warning appear once per edit instead of every
                // frame.
                e.version = version;
                return;
            }
            if (!renderer) {
                if (fresh) e.id = headless_id<ImageId>();
            } else if (fresh) {
                // Access through get_mut would mark the image modified, and the next sync would
                // take it for an edit with its pixels already gone.
                e.id = renderer->add_image(upload_copy(*assets.get_untracked(id)));
            } else {
                renderer->set_image(e.id, upload_copy(*assets.get_untracked(id)));
            }
            e.generation = id.generation;
            e.version = version;
        });
    }

    void meshes(asset::Assets<Mesh>& assets) {
        if (drop_removed(assets, ra.meshes_, [&](MeshId i) { renderer->remove_mesh(i); })) ++ra.revision_;
        assets.for_each([&](AssetId id, const Mesh& mesh) {
            auto& e = entry_for(ra.meshes_, id);
            const std::uint64_t version = assets.version(id);
            if (e.generation == id.generation && e.version == version) return;
            // A changed mesh is removed and added again rather than updated in place. Its id may
            // change, hence the revision step below, which tells holders of cached draw items to
            // rebuild them.
            if (renderer && e.generation == id.generation && e.id) renderer->remove_mesh(e.id);
            e.id = renderer ? renderer->add_mesh(mesh) : headless_id<MeshId>();
            ++ra.revision_;
            e.generation = id.generation;
            e.version = version;
        });
    }

    void shaders(asset::Assets<asset::Shader>& assets) {
        // A shader that does not build keeps its id; the renderer logs the
        // error and materials using it draw nothing.
        drop_removed(assets, ra.shaders_, [](ShaderId) {});
        assets.for_each([&](AssetId id, const asset::Shader& shader) {
            auto& e = entry_for(ra.shaders_, id);
            const std::uint64_t version = assets.version(id);
            if (e.generation == id.generation && e.version == version) return;
            // An edited shader is added again too. If its id changes, materials() notices when it
            // compares bindings, even though the materials themselves are unchanged.
            e.id = renderer ? renderer->add_shader(shader.name, shader.source) : headless_id<ShaderId>();
            e.generation = id.generation;
            e.version = version;
        });
    }

    void buffers(asset::Assets<asset::StorageBuffer>& assets) {
        drop_removed(assets, ra.buffers_, [&](StorageBufferId i) { renderer->remove_storage_buffer(i); });
        assets.for_each([&](AssetId id, const asset::StorageBuffer& buffer) {
            auto& e = entry_for(ra.buffers_, id);
            const std::uint64_t version = assets.version(id);
            if (e.generation == id.generation && e.version == version) return;
            if (!renderer) {
                if (e.generation != id.generation) e.id = headless_id<StorageBufferId>();
            } else if (e.generation != id.generation) {
                e.id = renderer->add_storage_buffer(buffer.bytes);
            } else {
                // Replacing the content under the same id keeps the materials bound to this buffer
                // valid.
                renderer->replace_storage_buffer(e.id, buffer.bytes);
            }
            e.generation = id.generation;
            e.version = version;
        });
    }

    // The material's bindings with GPU ids; none while something it names is
    // not on the GPU yet.
    std::optional<MaterialDesc> resolve(const Material2d& m) {
        // All or nothing: one missing id rejects the whole material, so no half-bound description
        // reaches the renderer.
        MaterialDesc desc;
        desc.shader = ra.shader(m.shader.id());
        if (!desc.shader) return std::nullopt;
        for (const auto& t : m.textures) {
            ImageId image = ra.image(t.image.id());
            if (!image) return std::nullopt;
            desc.textures.push_back({t.unit, image, t.sampler});
        }
        for (const auto& s : m.storage) {
            StorageBufferId buffer = ra.storage_buffer(s.buffer.id());
            if (!buffer) return std::nullopt;
            desc.storage.push_back({s.binding, buffer});
        }
        desc.uniforms = m.uniforms;
        return desc;
    }

    // Uniforms are left out because they are copied from the material itself, and the caller
    // compares only when its version is unchanged. Order counts: the same textures listed in
    // another order are different bindings.
    static bool same_bindings(const MaterialDesc& a, const MaterialDesc& b) {
        // Equal sizes are checked first, so the loops can index both lists with one counter.
        if (a.shader != b.shader || a.textures.size() != b.textures.size() || a.storage.size() != b.storage.size())
            return false;
        for (std::size_t i = 0; i < a.textures.size(); ++i)
            if (a.textures[i].unit != b.textures[i].unit || a.textures[i].image != b.textures[i].image ||
                a.textures[i].sampler != b.textures[i].sampler)
                return false;
        for (std::size_t i = 0; i < a.storage.size(); ++i)
            if (a.storage[i].binding != b.storage[i].binding || a.storage[i].buffer != b.storage[i].buffer)
                return false;
        return true;
    }

    void materials(asset::Assets<Material2d>& assets) {
        if (drop_removed(assets, ra.materials_, [&](MaterialId i) { renderer->remove_material(i); })) ++ra.revision_;
        assets.for_each([&](AssetId id, const Material2d& material) {
            auto& e = entry_for(ra.materials_, id);
            const std::uint64_t version = assets.version(id);
            // A material still waiting has an entry without an id, so it counts as unknown until
            // it first resolves.
            const bool known = e.generation == id.generation && e.id;
            if (known && e.version == version) {
                // Unchanged material: only a dependency given a new GPU id
                // (a shader or mesh re-added) needs a rebind.
                auto desc = resolve(material);
                if (!desc || same_bindings(*desc, e.desc)) return;
            }
            auto desc = resolve(material);
            // The version is not recorded here, which is what makes the next sync try again.
            if (!desc) return;  // retried next frame
            // Only a new id moves the revision. Rewriting a known material in place leaves its id,
            // and so cached draw items, valid.
            if (!known) ++ra.revision_;
            if (!renderer) {
                if (!known) e.id = headless_id<MaterialId>();
            } else if (!known) {
                e.id = renderer->add_material(*desc);
            } else if (MaterialDesc* gpu = renderer->edit_material(e.id)) {
                *gpu = *desc;
            }
            // Moved last, after the renderer has had its copy; the next sync compares against it.
            e.desc = std::move(*desc);
            e.generation = id.generation;
            e.version = version;
        });
    }
};

// A material can resolve in the same call that uploads its images. A null collection skips its
// pass and leaves that table as it was.
void sync_render_assets(Renderer* renderer, RenderAssets& assets, const RenderSyncSources& sources) {
    RenderAssetSync sync{renderer, assets};
    // Images, shaders and buffers before the materials that name them.
    if (sources.images) sync.images(*sources.images);
    if (sources.meshes) sync.meshes(*sources.meshes);
    if (sources.shaders) sync.shaders(*sources.shaders);
    if (sources.buffers) sync.buffers(*sources.buffers);
    if (sources.materials) sync.materials(*sources.materials);
}

}  // namespace engine::render
