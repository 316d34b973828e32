#pragma once
// Keyboard and mouse state for one frame, built from the window layer's
// events (platform::update_input). Call `begin_frame` before feeding a
// frame's events.
#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"
#include "engine/math/vec2.hpp"

#include <optional>
#include <string>
#include <vector>

namespace engine::input {

// Wheel movement of one frame, summed per unit.
struct WheelDelta {
    Vec2 lines;
    Vec2 pixels;
};

class InputState {
public:
    ButtonInput<KeyCode> keys;
    ButtonInput<MouseButton> mouse_buttons;
    WheelDelta wheel;
    // None while the cursor is outside the window.
    std::optional<Vec2> cursor;
    // Text typed this frame, one chunk per text event, in order.
    std::vector<std::string> text;

    void begin_frame();

    bool ctrl() const { return keys.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight}); }
    bool shift() const { return keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight}); }
    bool alt() const { return keys.any_pressed({KeyCode::AltLeft, KeyCode::AltRight}); }
};

}  // namespace engine::input
