#pragma once
// Map item sprites as GPU instances: each item lying on the map is an entity
// drawing one cell of its sheet through the shared quad mesh and the sheet's
// item material, its record found in the item instance table by its mesh tag.
#include "engine/asset/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/math/vec3.hpp"
#include "engine/render/components.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/core/sprite/sprite_group.hpp"
#include "src/items/material/item_instance.hpp"
#include "src/map/draw_order.hpp"

#include <cstdint>

namespace items::instancing {

// Marks an item sprite entity on the map; losing it gives the entity's
// instance slot back.
struct SpawnedItem {};

using ItemInstances = core::instances::InstanceManager<material::ItemInstance>;

// The pattern position of the group's frame to show.
struct Pattern {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t z = 0;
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

}  // namespace items::instancing
