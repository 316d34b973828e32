#pragma once
// The post-update systems that keep `GlobalTransform` and
// `InheritedVisibility` in step with `Transform`, `Visibility` and the
// parent/child tree (see transform.hpp and visibility.hpp for the rules).
//
// Both only revisit what moved since they last ran: an entity whose own
// component changed (an insertion counts), that was re-parented or lost its
// parent, or whose parent lost its Transform (Visibility), together with the
// subtree below it. Untouched entities cost
// nothing. Propagation runs through children that carry the components and
// stops at a child that does not.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace engine {

void propagate_transforms(
    Query<Entity, With<Transform>, With<GlobalTransform>,
          Or<Changed<Transform>, Changed<Parent>, Added<GlobalTransform>>> changed,
    RemovedComponents<Parent> orphaned, RemovedComponents<Transform> stripped,
    Query<const Transform&, Mut<GlobalTransform>> nodes,
    Query<const Parent&> parents, Query<const Children&> children);

void propagate_visibility(
    Query<Entity, With<Visibility>, With<InheritedVisibility>,
          Or<Changed<Visibility>, Changed<Parent>, Added<InheritedVisibility>>> changed,
    RemovedComponents<Parent> orphaned, RemovedComponents<Visibility> stripped,
    Query<const Visibility&, Mut<InheritedVisibility>> nodes,
    Query<const Parent&> parents, Query<const Children&> children);

}  // namespace engine
