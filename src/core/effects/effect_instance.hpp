#pragma once
// The instance record of a magic effect or a missile.
#include "src/core/instances/sprite_instance.hpp"

namespace core::effects {

struct EffectInstance : core::instances::SpriteInstance {
    friend bool operator==(const EffectInstance&, const EffectInstance&) = default;
};

static_assert(sizeof(EffectInstance) == EffectInstance::kElementSize);

}  // namespace core::effects
