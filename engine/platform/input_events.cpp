/*
 * Folds one event at a time into the state of keys, mouse buttons, wheel, cursor and text, so
 * events must arrive in the order they happened: the latest CursorMoved or CursorLeft decides
 * whether a cursor position exists.
 */
#include "engine/platform/input_events.hpp"

namespace engine::platform {

void update_input(input::InputState& state, const Event& event) {
    std::visit(Overloaded{
                   [&](const KeyPressed& e) {
                       // Unknown stands for every key without a code, so recording it would mix
                       // unrelated keys.
                       if (e.key != input::KeyCode::Unknown) state.keys.press(e.key);
                   },
                   [&](const KeyReleased& e) {
                       if (e.key != input::KeyCode::Unknown) state.keys.release(e.key);
                   },
                   [&](const TextEntered& e) {
                       if (!e.text.empty()) state.text.push_back(e.text);
                   },
                   [&](const MouseButtonPressed& e) { state.mouse_buttons.press(e.button); },
                   [&](const MouseButtonReleased& e) { state.mouse_buttons.release(e.button); },
                   [&](const MouseWheel& e) {
                       // Lines and pixels are different units and keep separate sums. Wheel events
                       // add up: 1 line and then 0.5 gives 1.5.
                       Vec2& sum = e.unit == WheelUnit::Line ? state.wheel.lines : state.wheel.pixels;
                       sum.x += e.x;
                       sum.y += e.y;
                   },
                   [&](const CursorMoved& e) { state.cursor = Vec2{e.x, e.y}; },
                   [&](const CursorLeft&) { state.cursor.reset(); },
                   // A button held while the window loses focus never sees its
                   // release; dropping it avoids a stuck key or drag.
                   [&](const WindowFocusChanged& e) {
                       // Gaining focus changes nothing here.
                       if (!e.focused) {
                           state.keys.release_all();
                           state.mouse_buttons.release_all();
                       }
                   },
                   [](const auto&) {},
               },
               event);
}

}  // namespace engine::platform
