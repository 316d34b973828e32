#pragma once
// Keeping the GPU copies of assets in step with the asset collections: the
// render plugin's largest step, kept in its own file beside RenderDevice.
#include "engine/render/components.hpp"

namespace engine::render {

// The asset collections whose GPU copies the plugin keeps; null: absent.
struct RenderSyncSources {
    asset::Assets<Image>* images = nullptr;
    asset::Assets<Mesh>* meshes = nullptr;
    asset::Assets<asset::Shader>* shaders = nullptr;
    asset::Assets<asset::StorageBuffer>* buffers = nullptr;
    asset::Assets<Material2d>* materials = nullptr;
};

// Uploads new or modified assets, frees dropped ones and resolves materials.
// Without a renderer only ids are handed out.
void sync_render_assets(Renderer* renderer, RenderAssets& assets, const RenderSyncSources& sources);

}  // namespace engine::render
