#pragma once
// The material of single-sprite instances, one per sprite sheet: map items
// draw with it as ItemMaterial, effects and missiles as EffectMaterial. It
// binds the sheet, the kind's instance buffer of SpriteInstance records and
// the sheet's grid; the shader "shaders/items.glsl" draws, for the record
// picked by the mesh tag, the record's sprite cell cut to its box and moved
// by its shift.
#include "engine/render/components.hpp"
#include "src/core/sprite/catalogue.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace core::instances {

struct SpriteMaterial {
    static constexpr std::string_view kShaderPath = "shaders/items.glsl";
    // Bindings of shaders/items.glsl: the sheet on texture unit 0 with its
    // own sampler, uniform blocks 2 (grid_size) and 4 (sprite_size), the
    // instance records in storage block 3.
    static constexpr std::uint32_t kSheetUnit = 0;
    static constexpr std::uint32_t kGridSizeBinding = 2;
    static constexpr std::uint32_t kInstancesBinding = 3;
    static constexpr std::uint32_t kSpriteSizeBinding = 4;

    engine::asset::Handle<engine::render::Image> texture;  // the sheet image
    engine::asset::Handle<engine::asset::StorageBuffer> instances;  // shared by every material of the kind
    std::array<float, 2> grid_size{};    // the sheet's columns and rows
    std::array<float, 2> sprite_size{};  // one cell's width and height in pixels

    // The material of a sheet reached through Appearances::get_sheet (which
    // requests its texture), binding the kind's instance buffer.
    static SpriteMaterial for_sheet(const core::sprite::SheetInfo& sheet,
                                    engine::asset::Handle<engine::asset::StorageBuffer> instances);

    // The engine material drawing with `shader` (the kind's MaterialShader).
    engine::render::Material2d to_material2d(engine::asset::Handle<engine::asset::Shader> shader) const;
};

}  // namespace core::instances
