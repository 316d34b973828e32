#pragma once
// Parent/child operations. Children keep their order; a child has one parent.
// Re-parenting leaves the child's own components (its local transform) as
// they are. Despawning an entity despawns its descendants (World::despawn).
//
// Each returns false, with a warning on target "engine::hierarchy", when an
// entity is missing or the change would make an entity its own ancestor.
#include "engine/ecs/world.hpp"
#include "engine/hierarchy/components.hpp"

#include <cstddef>

namespace engine {

// Appends `child` to `parent`'s children (moving it from any earlier parent).
bool add_child(World& world, Entity parent, Entity child);
// Inserts `child` at `index` (clamped to the end) among `parent`'s children.
bool insert_child(World& world, Entity parent, std::size_t index, Entity child);
// Detaches `child` from its parent; the child stays alive as a root.
bool remove_parent(World& world, Entity child);
// Detaches `child` if `parent` is its parent; the child stays alive as a root.
bool remove_child(World& world, Entity parent, Entity child);
// Whether `ancestor` is `of` itself or one of its ancestors.
bool is_ancestor_or_self(World& world, Entity ancestor, Entity of);
// Same as add_child, from the child's side.
inline bool set_parent(World& world, Entity child, Entity parent) { return add_child(world, parent, child); }

}  // namespace engine
