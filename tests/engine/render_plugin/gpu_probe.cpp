/*
 * Answers yes-or-no questions about the renderer's stored images, so that tests get false for an
 * image that is gone instead of handling a pointer.
 */
#include "gpu_probe.hpp"

#include "engine/render/renderer.hpp"

namespace render_plugin_test {

bool renderer_has_image(engine::render::RenderDevice& device, engine::render::ImageId id) {
    return device.renderer->image(id) != nullptr;
}

bool renderer_holds_pixels(engine::render::RenderDevice& device, engine::render::ImageId id) {
    const engine::render::Image* image = device.renderer->image(id);
    return image && !image->pixels().empty();
}

}  // namespace render_plugin_test
