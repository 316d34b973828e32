/*
 * Describes one sprite sheet as data in for_sheet, then turns that description into the engine's
 * texture, uniform and storage bindings in to_material2d.
 */
#include "src/core/instances/sprite_material.hpp"

#include "src/core/instances/instanced_material.hpp"

namespace core::instances {

SpriteMaterial SpriteMaterial::for_sheet(const core::sprite::SheetInfo& sheet,
                                        engine::asset::Handle<engine::asset::StorageBuffer> instances) {
    // The values follow the field order of SpriteMaterial; grid_size and sprite_size share a type,
    // so swapping them would still compile.
    return {sheet.texture(), std::move(instances), sheet.grid_size, sheet.sprite_size};
}

engine::render::Material2d SpriteMaterial::to_material2d(engine::asset::Handle<engine::asset::Shader> shader) const {
    engine::render::Material2d m;
    m.shader = std::move(shader);
    m.textures.push_back({kSheetUnit, texture, std::nullopt});
    m.uniforms.push_back(uniform_block(kGridSizeBinding, grid_size));
    m.uniforms.push_back(uniform_block(kSpriteSizeBinding, sprite_size));
    m.storage.push_back({kInstancesBinding, instances});
    return m;
}

}  // namespace core::instances
