#pragma once
// Extraction of 2-D meshes into the views' draw lists, with the draw items
// kept from frame to frame: most meshes of a scene neither move nor change,
// so only the entities that did are looked at again.
//
// An entity's item is made anew when its Mesh2d, MeshMaterial2d,
// GlobalTransform, MeshTag, RenderLayers or InheritedVisibility was added,
// changed or removed (a despawn counts). An entity whose mesh or material is
// not on the GPU yet is tried again every frame; when the GPU ids of meshes
// or materials change (`RenderAssets::revision`), every item is made anew.
//
// The mesh extraction owns the ViewVisibility of entities with a Mesh2d (the
// camera step's reset leaves them alone): it is written when the entity's
// item or the set of camera layers changes, and says whether a camera draws
// the entity's mesh.
#include "engine/ecs/ecs.hpp"
#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

#include <cstdint>
#include <vector>

namespace engine::render {

// The kept items, by layer mask; a system-local of extract_meshes.
class MeshDrawCache {
public:
    struct Bucket {
        std::uint32_t mask = 0;
        std::vector<MeshItem> items;
        std::vector<Entity> owners;  // parallel to items
    };

    // Keeps `item` for `e` on `layers`, in place of what it had.
    void put(Entity e, const MeshItem& item, std::uint32_t layers);
    // Forgets `e`; true when it had an item.
    bool erase(Entity e);
    bool contains(Entity e) const;
    const std::vector<Bucket>& buckets() const { return buckets_; }

    bool built = false;
    std::uint64_t revision = 0;        // RenderAssets revision the items were made with
    std::uint32_t camera_layers = 0;   // union of the cameras' layers last frame
    std::vector<Entity> pending;       // meshes or materials not on the GPU yet

private:
    static constexpr std::uint32_t kNone = 0xffff'ffffu;
    struct Slot {
        std::uint32_t generation = 0;
        std::uint32_t bucket = kNone;
        std::uint32_t index = 0;
    };
    Slot* slot_of(Entity e);
    std::vector<Bucket> buckets_;
    std::vector<Slot> slots_;  // by entity index
};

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
    Res<RenderAssets> assets, Local<MeshDrawCache> cache);

}  // namespace engine::render
