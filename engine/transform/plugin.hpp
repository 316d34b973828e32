#pragma once
// Adds transform propagation (in `TransformPropagateSet`) and visibility
// propagation (in `VisibilityPropagateSet`) to post-update, and makes
// `Transform` bring `GlobalTransform` and `Visibility` bring
// `InheritedVisibility` and `ViewVisibility`.
#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace engine {

struct TransformPlugin {
    void build(App& app) const;
};

}  // namespace engine
