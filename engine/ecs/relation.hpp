#pragma once
// Relations between entities, as the world sees them without knowing any
// particular one. A component type takes part by having some of these
// members (the world finds them when the type is first registered):
//
//   Entity relation_up() const;                         on the linked entity:
//       the entity it hangs from. A propagating event bubbles along it, and
//       despawning the entity tells that one to forget it.
//   void relation_down(std::vector<Entity>& out) const;  on the entity linked
//       to: appends the entities despawned together with it.
//   void relation_forget(Entity e);                      on the entity linked
//       to: drops `e`, which is being despawned (the component is marked
//       changed).
//
// The parent/child relation (engine/hierarchy) is the one the engine has.
// A world follows one "up" component type when bubbling: the first type
// registered that has `relation_up`.
#include "engine/ecs/entity.hpp"

#include <vector>
