#pragma once
// The material of map item sprites, one per sprite sheet, all binding the
// item instance buffer.
#include "src/core/instances/sprite_material.hpp"

namespace items::material {

struct ItemMaterial : core::instances::SpriteMaterial {
    static ItemMaterial for_sheet(const core::sprite::SheetInfo& sheet,
                                  engine::asset::Handle<engine::asset::StorageBuffer> instances) {
        return {SpriteMaterial::for_sheet(sheet, std::move(instances))};
    }
};

}  // namespace items::material
