#pragma once
// The window layer's events applied to the keyboard and mouse state of a
// frame (call InputState::begin_frame before a frame's events).
#include "engine/input/input_state.hpp"
#include "engine/platform/event.hpp"

namespace engine::platform {

// Updates `state` from one event; events that are not input leave it as is.
void update_input(input::InputState& state, const Event& event);

}  // namespace engine::platform
