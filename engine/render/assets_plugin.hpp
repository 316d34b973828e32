#pragma once
// The render area's asset collections without the renderer: images, meshes
// and materials. RenderPlugin adds it; an app or test that loads images or
// builds meshes without drawing adds it beside the AssetPlugin.
#include "engine/app/app.hpp"

namespace engine::render {

struct RenderAssetsPlugin {
    void build(App& app) const;
};

}  // namespace engine::render
