#pragma once
// The action bar's events. All are triggered globally and handled at once.
#include "src/network/messages/value_types.hpp"

#include <cstdint>
#include <variant>

namespace game_ui::action_bar {

// An action-bar slot is to be used: raised by its hotkey and by a click on
// it.
struct ActionSlotActivated {
    std::uint16_t slot = 0;
};

// A secondary click on a cell: the slot menu opens at (x, y), logical
// window pixels.
struct OpenSlotMenu {
    float x = 0;
    float y = 0;
    std::uint16_t slot = 0;
};

struct OpenAssignSpellDialog {
    std::uint16_t slot = 0;
};

// What the target dialog puts into the slot once its aim is chosen.
using AimObject = std::variant<network::messages::SpellId, network::messages::ItemId>;

struct OpenTargetDialog {
    AimObject object;
    std::uint16_t slot = 0;
};

struct OpenHotkeyDialog {
    std::uint16_t slot = 0;
};

}  // namespace game_ui::action_bar
