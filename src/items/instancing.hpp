#pragma once
// Map item sprites as GPU instances. Each item lying on the map is an entity
// drawing one cell of its sheet through the sheet's rectangle mesh and item
// material, its record found in the item instance table by its mesh tag; one
// storage buffer holds every record and one material per sheet binds it.
//
// Per tile: a tile root entity (a child of its floor's entity, placed at the
// tile's top-left corner) parents the tile's item sprites; a large lying
// object's pieces hang under a cell group of their own below the root.
// Whenever what lies on a tile changes, its position is queued in
// ChangedTileQueue and process_tile_changed throws the tile's sprites away
// and spawns them anew from the Map, in the frame it was queued.
#include "src/core/animation/sprite_animator.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/core/sprite_group.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/items/item.hpp"
#include "src/items/material/item_instance.hpp"
#include "src/items/material/item_material.hpp"
#include "src/map/draw_order.hpp"
#include "src/map/floors.hpp"
#include "src/map/storage.hpp"

#include "engine/asset/handle.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/math/vec3.hpp"
#include "engine/render/components.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace items::instancing {

using map::position::Position;

// Marks an item sprite entity on the map; losing it gives the entity's
// instance slot back.
struct SpawnedItem {};

using ItemInstances = core::instances::InstanceManager<material::ItemInstance>;
using Pattern = items::item::Pattern;

// The tile root that parents each tile's item sprites. A position has an
// entry exactly when the last rebuild of that tile found at least one item.
struct ItemState {
    std::unordered_map<Position, engine::Entity> roots;
};

using core::instances::SheetMaterial;

// The item instance buffer, bound by every item material, and each sheet's
// material and mesh by sheet group name (made on first use, dropped when
// the sheet is evicted).
struct LoadedMaterials {
    engine::asset::Handle<engine::asset::StorageBuffer> buffer;
    core::instances::SheetMaterials by_sheet;
};

// Takes a slot in `instances`, fills its record with the group's first
// sprite for `pattern` (as a new animator shows it), `box` and the group's
// shift, and queues the spawn of an entity drawing that record: SpawnedItem,
// the mesh and material with the slot as mesh tag, the translation (no
// rotation, scale 1), `order`, inherited visibility, the animator and the
// SheetUser of the group's sheet. The id is usable at once, so the caller
// can parent it before the queue runs.
engine::Entity spawn_item_entity(engine::Commands& commands, ItemInstances& instances,
                                 const engine::asset::Handle<engine::render::Mesh>& mesh,
                                 const engine::asset::Handle<engine::render::Material2d>& material,
                                 const core::sprite::SharedSpriteGroup& group, Pattern pattern,
                                 const core::sprite::Box& box, engine::Vec3 translation,
                                 const map::draw_order::DrawOrder& order);

// The top-left corner of a tile in world units: x = 32·x − off,
// y = off − 32·y with off = 224 − 32·z, so each floor up is drawn one tile
// up and left of the one below.
engine::Vec3 tile_corner(Position p);

// Start-up: the instance buffer (one zero byte until the first upload) and
// an empty LoadedMaterials.
void setup_resources(engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                     engine::Commands commands);

// Update, in game, after the viewport eviction: drains ChangedTileQueue,
// rebuilding each queued tile from the Map. Items are placed bottom first,
// each raised by the elevation of those below it (at most 24), drawn at the
// tile's depth with its class's sub-order; a large lying object is cut into
// pieces (item.hpp). A tile the Map does not hold, or holds without items,
// ends with no root. An item whose sprite group the catalogue lacks (the
// server's fault, as the catalogues are checked at start-up) raises
// ClientOutdated and leaves its tile undrawn.
void process_tile_changed(engine::ResMut<ChangedTileQueue> changed, engine::ResMut<ItemState> state,
                          engine::ResMut<ItemInstances> instances, engine::ResMut<LoadedMaterials> loaded,
                          engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials,
                          engine::ResMut<engine::asset::Assets<engine::render::Mesh>> meshes,
                          engine::Res<map::storage::Map> map, engine::Res<core::sprite::Appearances> appearances,
                          engine::Res<map::floors::FloorEntities> floors,
                          engine::OptRes<core::instances::MaterialShader<material::ItemMaterial>> shader,
                          engine::Commands commands);

// Update, in game, after AnimationSet: the animators' new sprites into the
// records (the table becomes dirty only where a record really changed).
void update_item_instances(engine::Query<const engine::render::MeshTag&, const core::animation::SpriteAnimator&,
                                         engine::With<SpawnedItem>, engine::Changed<core::animation::SpriteAnimator>>
                               animated,
                           engine::ResMut<ItemInstances> instances);

// Post-update, in game: when the table is dirty, its records into the
// instance buffer, and every item material marked modified so that it binds
// the new contents. A buffer that is not there leaves the table dirty.
void upload_instance_buffer(engine::ResMut<ItemInstances> instances, engine::Res<LoadedMaterials> loaded,
                            engine::ResMut<engine::asset::Assets<engine::asset::StorageBuffer>> buffers,
                            engine::ResMut<engine::asset::Assets<engine::render::Material2d>> materials);

// SpawnedItem leaving an entity (also by despawn): its slot is free again.
void on_remove_item(engine::Trigger<engine::OnRemove<SpawnedItem>> removed,
                    engine::Query<const engine::render::MeshTag&> tags, engine::ResMut<ItemInstances> instances);

// An evicted sheet's material and mesh are dropped; the next item of that
// sheet makes new ones.
void on_sheet_evicted(engine::Trigger<core::sheet_eviction::SheetEvicted> evicted,
                      engine::ResMut<LoadedMaterials> loaded);

}  // namespace items::instancing
