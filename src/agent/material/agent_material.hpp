#pragma once
// The material of creatures, one per sprite sheet, all binding the creature
// instance buffer. The shader "shaders/agent.glsl" draws, for the record
// picked by the mesh tag, the record's sprite layers bottom first, each
// picture followed by its colour mask, tinted by the outfit colours, cut to
// the box, moved by the shift and lightened while hovered.
#include "engine/render/components.hpp"
#include "src/core/sprite/catalogue.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace agent::material {

// The uniform block of a creature material (24 bytes).
struct AgentParams {
    std::array<float, 2> grid_size{};  // the sheet's columns and rows
    // How far a hovered creature is lightened towards white.
    float shader_param_0 = 0.08f;
    // Mask texels less opaque than this tint nothing.
    float shader_param_1 = 0.1f;
    // Strength of the outfit colours on the masked parts (1: full).
    float shader_param_2 = 1.0f;
    float padding = 0;
};
static_assert(sizeof(AgentParams) == 24);

struct AgentMaterial {
    static constexpr std::string_view kShaderPath = "shaders/agent.glsl";
    // Bindings of shaders/agent.glsl: the sheet on texture unit 0 with its
    // own sampler, the parameters in uniform block 2, the records in storage
    // block 3.
    static constexpr std::uint32_t kSheetUnit = 0;
    static constexpr std::uint32_t kParamsBinding = 2;
    static constexpr std::uint32_t kInstancesBinding = 3;

    engine::asset::Handle<engine::render::Image> texture;
    engine::asset::Handle<engine::asset::StorageBuffer> instances;
    AgentParams params;

    // The material of a sheet reached through Appearances::get_sheet (which
    // requests its texture), binding the creature instance buffer, with the
    // constant shader parameters.
    static AgentMaterial for_sheet(const core::sprite::SheetInfo& sheet,
                                   engine::asset::Handle<engine::asset::StorageBuffer> instances);

    engine::render::Material2d to_material2d(engine::asset::Handle<engine::asset::Shader> shader) const;
};

// The sRGB colour an outfit colour byte stands for, as the shader computes
// it: the low four bits pick the hue (0: grey), the high four the shade.
std::array<std::uint8_t, 3> outfit_color(std::uint8_t value);

}  // namespace agent::material
