#include "gpu_probe.hpp"

#include "engine/render/renderer.hpp"

namespace render_plugin_test {

bool renderer_has_image(engine::render::RenderDevice& device, engine::render::ImageId id) {
    return device.renderer->image(id) != nullptr;
}

}  // namespace render_plugin_test
