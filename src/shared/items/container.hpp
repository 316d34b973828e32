#pragma once
// The marks of the container windows that other modules read: the container
// a window's content root shows, and the index of each slot node.
#include "src/network/messages/value_types.hpp"
#include "src/shared/core/item_config.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace items::container {

namespace msg = network::messages;

// On a container window's content root: the container shown. Item k belongs
// in slot k; every change of `items` rebuilds the slots' contents.
struct LootContainerUI {
    msg::ContainerId id;
    std::uint8_t capacity = 0;
    std::vector<core::items::SharedTileItem> items;
};

// On a slot node: its index in the container.
struct ContainerSlot {
    std::size_t index = 0;
};

}  // namespace items::container
