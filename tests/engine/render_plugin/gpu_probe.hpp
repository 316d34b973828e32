#pragma once
// GPU checks that need the renderer's own header, which cannot share a
// translation unit with the ECS headers.
#include "engine/render/components.hpp"

namespace render_plugin_test {

// Whether the renderer still holds an image under `id`.
bool renderer_has_image(engine::render::RenderDevice& device, engine::render::ImageId id);
// Whether the renderer holds main-memory pixels of the image `id`.
bool renderer_holds_pixels(engine::render::RenderDevice& device, engine::render::ImageId id);

}  // namespace render_plugin_test
