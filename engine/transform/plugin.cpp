/*
 * Makes the computed components required by the ones game code writes, and schedules each
 * propagation system in its own PostUpdate set, for ordering against either.
 */
#include "engine/transform/plugin.hpp"

#include "engine/transform/propagate.hpp"

namespace engine {

void TransformPlugin::build(App& app) const {
    app.register_required<Transform, GlobalTransform>();
    app.register_required<Visibility, InheritedVisibility>();
    app.register_required<Visibility, ViewVisibility>();
    app.add_systems(PostUpdate, propagate_transforms).in_set<TransformPropagateSet>();
    app.add_systems(PostUpdate, propagate_visibility).in_set<VisibilityPropagateSet>();
}

}  // namespace engine
