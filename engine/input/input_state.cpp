/*
 * Starts a frame by dropping per-frame input; held buttons and cursor stay.
 */
#include "engine/input/input_state.hpp"

namespace engine::input {

void InputState::begin_frame() {
    keys.clear();
    mouse_buttons.clear();
    wheel = {};
    text.clear();
}

}  // namespace engine::input
