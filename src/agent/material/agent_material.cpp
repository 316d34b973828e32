/*
 * Describes the creature material to the renderer by filling texture, uniform and storage
 * bindings, and separately computes on the CPU the colour that an outfit byte stands for.
 */
#include "src/agent/material/agent_material.hpp"

#include "src/core/instances/instanced_material.hpp"

#include <algorithm>
#include <cmath>

namespace agent::material {

AgentMaterial AgentMaterial::for_sheet(const core::sprite::SheetInfo& sheet,
                                      engine::asset::Handle<engine::asset::StorageBuffer> instances) {
    AgentMaterial m;
    m.texture = sheet.texture();
    m.instances = std::move(instances);
    // Only the grid size depends on the sheet; the other parameters keep their defaults.
    m.params.grid_size = sheet.grid_size;
    return m;
}

engine::render::Material2d AgentMaterial::to_material2d(engine::asset::Handle<engine::asset::Shader> shader) const {
    engine::render::Material2d m;
    m.shader = std::move(shader);
    m.textures.push_back({kSheetUnit, texture, std::nullopt});
    m.uniforms.push_back(core::instances::uniform_block(kParamsBinding, params));
    m.storage.push_back({kInstancesBinding, instances});
    return m;
}

// Keep in step with outfit_color in assets/shaders/agent.glsl.
std::array<std::uint8_t, 3> outfit_color(std::uint8_t value) {
    const unsigned hue_step = value & 15u, shade = value >> 4;
    float rgb[3];
    if (hue_step == 0) {
        // Shade 0 is white and shade 15 black.
        const float grey = 1.0f - static_cast<float>(shade) / 15.0f;
        rgb[0] = rgb[1] = rgb[2] = grey;
    } else {
        const float hue = static_cast<float>(hue_step - 1) / 15.0f;
        // The low two shade bits choose one of four saturations, the high two the brightness from
        // 1 down to 0.25.
        const float saturation = static_cast<float>((shade & 3u) + 1) / 4.0f;
        const float brightness = 1.0f - static_cast<float>(shade >> 2) * 0.25f;
        const float offsets[3] = {0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
        for (int i = 0; i < 3; ++i) {
            const float h = hue + offsets[i];
            // A triangle wave over the hue circle, one third apart per channel. Value 1 has hue 0,
            // saturation 0.25 and brightness 1: red stays 1, green and blue fall to 0.75, giving
            // 255, 191, 191.
            const float pure = std::clamp(std::abs((h - std::floor(h)) * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
            rgb[i] = brightness * (1.0f + (pure - 1.0f) * saturation);
        }
    }
    std::array<std::uint8_t, 3> out{};
    for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>(std::lround(rgb[i] * 255.0f));
    return out;
}

}  // namespace agent::material
