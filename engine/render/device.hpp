#pragma once
// The calls the render plugin makes on the Renderer, kept in their own
// translation unit: the renderer's headers and the ECS's cannot share one
// (each defines its own engine::Result).
#include "engine/render/components.hpp"

#include <filesystem>
#include <span>
#include <string>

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

// Draws every view and presents the window.
void draw_views(Renderer& renderer, std::span<const CameraDraw> views);

// Reads a target back; `image` none: the window.
CaptureResult capture_target(Renderer& renderer, ImageId image);
// Empty on success, else the error.
std::string write_capture_png(const CapturedImage& image, const std::filesystem::path& path);

}  // namespace engine::render
