#pragma once
// The item module's events: an item drag shown and ended, the question how
// many of a stack to move, and a container window asking for the container
// that holds the one it shows.
#include "src/shared/core/item_config.hpp"
#include "src/network/messages/value_types.hpp"
#include "src/shared/player/intent.hpp"

namespace items::events {

using player::interaction::intent::ThingLocation;

// An item drag has travelled far enough to show its ghost under the pointer.
struct ItemDragStarted {
    ThingLocation from;
    core::items::SharedTileItem item;
};

// The item drag is over (also raised when a move is carried out after a
// walk, when there may be no ghost at all).
struct ItemDragEnded {};

// A stack of two or more was dropped with Ctrl held: ask how many to move
// from `from` to `to`.
struct OpenSplitDialog {
    ThingLocation from;
    ThingLocation to;
    core::items::SharedTileItem item;
};

// The parent button of a container window was pressed: show the container
// that holds container `id` in the same window.
struct OpenParentContainer {
    network::messages::ContainerId id;
};

}  // namespace items::events
