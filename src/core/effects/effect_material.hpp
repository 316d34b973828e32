#pragma once
// The material of magic effects and missiles, one per sprite sheet, all
// binding the effect instance buffer. Same layout and shader as the items'.
#include "src/core/instances/sprite_material.hpp"

namespace core::effects {

struct EffectMaterial : core::instances::SpriteMaterial {
    static EffectMaterial for_sheet(const core::sprite::SheetInfo& sheet,
                                    engine::asset::Handle<engine::asset::StorageBuffer> instances) {
        return {SpriteMaterial::for_sheet(sheet, std::move(instances))};
    }
};

}  // namespace core::effects
