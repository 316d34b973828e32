#pragma once
// The action bar's events that other modules raise.
#include <cstdint>

namespace game_ui::action_bar {

// An action-bar slot is to be used: raised by its hotkey and by a click on
// it.
struct ActionSlotActivated {
    std::uint16_t slot = 0;
};

}  // namespace game_ui::action_bar
