#include "engine/input/input_state.hpp"

namespace engine::input {

void InputState::begin_frame() {
    keys.clear();
    mouse_buttons.clear();
    wheel = {};
    text.clear();
}

void InputState::handle(const platform::Event& event) {
    std::visit(platform::Overloaded{
                   [&](const platform::KeyPressed& e) {
                       if (e.key != KeyCode::Unknown) keys.press(e.key);
                   },
                   [&](const platform::KeyReleased& e) {
                       if (e.key != KeyCode::Unknown) keys.release(e.key);
                   },
                   [&](const platform::TextEntered& e) {
                       if (!e.text.empty()) text.push_back(e.text);
                   },
                   [&](const platform::MouseButtonPressed& e) { mouse_buttons.press(e.button); },
                   [&](const platform::MouseButtonReleased& e) { mouse_buttons.release(e.button); },
                   [&](const platform::MouseWheel& e) {
                       Vec2& sum = e.unit == platform::WheelUnit::Line ? wheel.lines : wheel.pixels;
                       sum.x += e.x;
                       sum.y += e.y;
                   },
                   [&](const platform::CursorMoved& e) { cursor = Vec2{e.x, e.y}; },
                   [&](const platform::CursorLeft&) { cursor.reset(); },
                   // A button held while the window loses focus never sees its
                   // release; dropping it avoids a stuck key or drag.
                   [&](const platform::WindowFocusChanged& e) {
                       if (!e.focused) {
                           keys.release_all();
                           mouse_buttons.release_all();
                       }
                   },
                   [](const auto&) {},
               },
               event);
}

}  // namespace engine::input
