#pragma once
// The instance record of an item sprite on the map.
#include "src/core/instances/sprite_instance.hpp"

namespace items::material {

struct ItemInstance : core::instances::SpriteInstance {
    friend bool operator==(const ItemInstance&, const ItemInstance&) = default;
};

static_assert(sizeof(ItemInstance) == ItemInstance::kElementSize);

}  // namespace items::material
