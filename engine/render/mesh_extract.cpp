/*
 * Keeps draw items of mesh entities between frames and copies them into the views' lists. The
 * extraction first handles lost components, then changed entities (or all, when the cache is
 * unbuilt or its revision is old), then retries those that lacked GPU assets, and last appends the
 * buckets whose layers a camera sees. The cache groups items by layer mask, and a table by entity
 * index finds an item's bucket and position, so slots, items and owners must change together.
 */
#include "engine/render/mesh_extract.hpp"

#include "engine/render/plugin.hpp"

#include <algorithm>

namespace engine::render {

// The generation check keeps a stale entity from reaching the item of a newer one with the same
// index. The pointer holds only until slots_ grows.
MeshDrawCache::Slot* MeshDrawCache::slot_of(Entity e) {
    if (e.index >= slots_.size()) return nullptr;
    Slot& s = slots_[e.index];
    return s.bucket != kNone && s.generation == e.generation ? &s : nullptr;
}

bool MeshDrawCache::contains(Entity e) const {
    return e.index < slots_.size() && slots_[e.index].bucket != kNone && slots_[e.index].generation == e.generation;
}

void MeshDrawCache::put(Entity e, const MeshItem& item, std::uint32_t layers) {
    if (Slot* s = slot_of(e); s && buckets_[s->bucket].mask == layers) {
        buckets_[s->bucket].items[s->index] = item;
        return;
    }
    erase(e);
    if (e.index >= slots_.size()) slots_.resize(std::max<std::size_t>(e.index + 1, slots_.size() * 2));
    Slot& s = slots_[e.index];
    if (s.bucket != kNone) {
        // An older entity of the same index still holds the slot: its
        // despawn is not handled yet, and it has no item any more.
        erase(Entity{e.index, s.generation});
    }
    auto bucket = std::find_if(buckets_.begin(), buckets_.end(), [&](const Bucket& b) { return b.mask == layers; });
    // Buckets stay even when empty, so the bucket numbers stored in slots remain valid.
    if (bucket == buckets_.end()) bucket = buckets_.insert(buckets_.end(), Bucket{layers, {}, {}});
    s = {e.generation, static_cast<std::uint32_t>(bucket - buckets_.begin()),
         static_cast<std::uint32_t>(bucket->items.size())};
    bucket->items.push_back(item);
    bucket->owners.push_back(e);
}

bool MeshDrawCache::erase(Entity e) {
    Slot* s = slot_of(e);
    if (!s) return false;
    Bucket& b = buckets_[s->bucket];
    const std::uint32_t last = static_cast<std::uint32_t>(b.items.size() - 1);
    // The last item fills the gap: erasing position 1 of 4 moves item 3 there and points its
    // owner's slot at 1. Order within a bucket is therefore not kept.
    if (s->index != last) {
        b.items[s->index] = b.items[last];
        b.owners[s->index] = b.owners[last];
        slots_[b.owners[s->index].index].index = s->index;
    }
    b.items.pop_back();
    b.owners.pop_back();
    s->bucket = kNone;
    return true;
}

void extract_meshes(
    Query<Entity, const Mesh2d&, const MeshMaterial2d&, const GlobalTransform&, const MeshTag*, const RenderLayers*,
          const InheritedVisibility*>
        meshes,
    Query<Entity, With<Mesh2d>, With<MeshMaterial2d>, With<GlobalTransform>,
          Or<Changed<Mesh2d>, Changed<MeshMaterial2d>, Changed<GlobalTransform>, Changed<MeshTag>,
             Changed<RenderLayers>, Changed<InheritedVisibility>>>
        changed,
    RemovedComponents<Mesh2d> lost_mesh, RemovedComponents<MeshMaterial2d> lost_material,
    RemovedComponents<GlobalTransform> lost_transform, RemovedComponents<MeshTag> lost_tag,
    RemovedComponents<RenderLayers> lost_layers, RemovedComponents<InheritedVisibility> lost_visibility,
    Query<Mut<ViewVisibility>, With<Mesh2d>> view_visibility, ResMut<ExtractedFrame> frame_mut,
    Res<RenderAssets> assets, Local<MeshDrawCache> cache_local) {
    ExtractedFrame& frame = frame_mut.bypass_change_detection();
    MeshDrawCache& cache = *cache_local;
    std::uint32_t camera_layers = 0;
    for (const ExtractedCamera& c : frame.cameras) camera_layers |= c.layers.mask;

    const auto set_seen = [&](Entity e, bool seen) {
        if (auto v = view_visibility.get(e)) v->bypass_change_detection().visible = seen;
    };
    // Makes the item of `e` from what it holds now, or forgets it.
    const auto refresh = [&](Entity e) {
        auto found = meshes.get(e);
        if (!found) {
            if (cache.erase(e)) set_seen(e, false);
            return;
        }
        auto [entity, mesh, material, global, tag, layers, inherited] = *found;
        MeshItem item;
        if (!inherited || inherited->visible) {
            item.material = assets->material(material.material.id());
            item.mesh = assets->mesh(mesh.mesh.id());
        }
        if (!item.material || !item.mesh) {
            // Hidden, or not on the GPU yet (then tried again next frame).
            if (cache.erase(e)) set_seen(e, false);
            // A hidden entity is not queued, because a change or removal of its
            // InheritedVisibility brings it back here anyway.
            if (!inherited || inherited->visible) cache.pending.push_back(e);
            return;
        }
        item.tag = tag ? tag->value : 0;
        item.transform = to_render(global.affine);
        item.z = global.z;
        const std::uint32_t mask = (layers ? *layers : RenderLayers{}).mask;
        cache.put(e, item, mask);
        set_seen(e, (mask & camera_layers) != 0);
    };

    // Emptied before any refresh, since refresh queues entities that still lack assets into
    // cache.pending for the next frame.
    std::vector<Entity> retry;
    retry.swap(cache.pending);
    const auto refresh_all = [&](const auto& lost) {
        for (Entity e : lost) refresh(e);
    };
    // Refresh looks at what the entity holds now, so losing an optional component such as MeshTag
    // rebuilds the item with its default, and an entity found in several lists does no harm.
    refresh_all(lost_mesh);
    refresh_all(lost_material);
    refresh_all(lost_transform);
    refresh_all(lost_tag);
    refresh_all(lost_layers);
    refresh_all(lost_visibility);
    if (!cache.built || cache.revision != assets->revision()) {
        // Everything anew: the first frame, or GPU ids moved under the items.
        cache.built = true;
        cache.revision = assets->revision();
        std::vector<Entity> all;
        // Collected first, so that refresh does not look entities up in `meshes` while it is being
        // iterated.
        for (auto item : meshes) all.push_back(std::get<0>(item));
        for (Entity e : all) refresh(e);
    } else {
        for (Entity e : changed) refresh(e);
    }
    // One entity can be queued twice in a frame, for instance through a lost tag and a changed
    // transform.
    std::sort(retry.begin(), retry.end());
    retry.erase(std::unique(retry.begin(), retry.end()), retry.end());
    for (Entity e : retry)
        if (!cache.contains(e)) refresh(e);

    // New camera layers do not mark entities as changed, so visibility is rewritten here: an item
    // with mask 2 becomes seen when the union goes from 1 to 3.
    if (camera_layers != cache.camera_layers) {
        cache.camera_layers = camera_layers;
        for (const MeshDrawCache::Bucket& b : cache.buckets())
            for (Entity e : b.owners) set_seen(e, (b.mask & camera_layers) != 0);
    }

    // views[i] belongs to cameras[i], so both lists must run in the same order. Items arrive
    // bucket by bucket, not by depth.
    for (std::size_t i = 0; i < frame.views.size(); ++i) {
        std::vector<MeshItem>& out = frame.views[i].meshes;
        for (const MeshDrawCache::Bucket& b : cache.buckets())
            if (frame.cameras[i].layers.mask & b.mask) out.insert(out.end(), b.items.begin(), b.items.end());
    }
}

}  // namespace engine::render
