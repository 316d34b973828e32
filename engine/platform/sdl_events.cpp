/*
 * Turns raw SDL events into the engine's own event types, one in and at most one out, without
 * keeping any state between calls. An event passes a window filter first, then its key or button
 * is mapped, and whatever has no counterpart becomes nullopt, which the caller skips. Window
 * events branch off to a helper of their own. Key codes go through a public function that also
 * works without an event.
 */
#include "engine/platform/sdl_events.hpp"

namespace engine::platform {

using input::KeyCode;
using input::MouseButton;

// Maps SDL keycodes, which follow the active keyboard layout, rather than scancodes, which name
// physical positions. On a French layout the key right of Tab therefore gives A, not Q.
input::KeyCode key_code_from_sdl(SDL_Keycode key) {
    // The range mappings need the KeyCode enumerators to be consecutive and in the same order as
    // SDL's. SDLK_c lies 2 after SDLK_a, so it becomes the enumerator 2 after KeyCode::A.
    // Inserting an enumerator inside such a run would shift the keys after it.
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (key - SDLK_0));
    }
    // F13 and above lie outside this range and end as Unknown.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    }
    // SDL numbers keypad 0 after keypad 9, so the run starts at 1 and the switch below handles 0.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Numpad1) + (key - SDLK_KP_1));
    }
    switch (key) {
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_RETURN: return KeyCode::Enter;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_LCTRL: return KeyCode::ControlLeft;
        case SDLK_RCTRL: return KeyCode::ControlRight;
        case SDLK_LSHIFT: return KeyCode::ShiftLeft;
        case SDLK_RSHIFT: return KeyCode::ShiftRight;
        case SDLK_LALT: return KeyCode::AltLeft;
        case SDLK_RALT: return KeyCode::AltRight;
        case SDLK_LGUI: return KeyCode::SuperLeft;
        case SDLK_RGUI: return KeyCode::SuperRight;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_EQUALS: return KeyCode::Equal;
        case SDLK_LEFTBRACKET: return KeyCode::BracketLeft;
        case SDLK_RIGHTBRACKET: return KeyCode::BracketRight;
        case SDLK_BACKSLASH: return KeyCode::Backslash;
        case SDLK_SEMICOLON: return KeyCode::Semicolon;
        case SDLK_QUOTE: return KeyCode::Quote;
        case SDLK_BACKQUOTE: return KeyCode::Backquote;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_CAPSLOCK: return KeyCode::CapsLock;
        case SDLK_PRINTSCREEN: return KeyCode::PrintScreen;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_KP_0: return KeyCode::Numpad0;
        case SDLK_KP_PLUS: return KeyCode::NumpadAdd;
        case SDLK_KP_MINUS: return KeyCode::NumpadSubtract;
        case SDLK_KP_MULTIPLY: return KeyCode::NumpadMultiply;
        case SDLK_KP_DIVIDE: return KeyCode::NumpadDivide;
        case SDLK_KP_PERIOD: return KeyCode::NumpadDecimal;
        case SDLK_KP_ENTER: return KeyCode::NumpadEnter;
        default: return KeyCode::Unknown;
    }
}

namespace {

// Buttons beyond the two side buttons give nullopt, and their presses and releases are both
// dropped.
std::optional<MouseButton> mouse_button_from_sdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        case SDL_BUTTON_X1: return MouseButton::Back;
        case SDL_BUTTON_X2: return MouseButton::Forward;
        default: return std::nullopt;
    }
}

// With a filter set, an event that carries window id 0 also counts as foreign, since 0 differs
// from the wanted id.
bool other_window(std::uint32_t event_window, std::uint32_t window_id) {
    return window_id != 0 && event_window != window_id;
}

std::optional<Event> translate_window_event(const SDL_WindowEvent& w) {
    switch (w.event) {
        // SDL sends SIZE_CHANGED for resizes by the user and by the program alike, while RESIZED
        // covers only the former, so handling this one alone misses none and repeats none. The
        // data fields hold the new width and height in window coordinates.
        case SDL_WINDOWEVENT_SIZE_CHANGED: return WindowResized{w.data1, w.data2};
        case SDL_WINDOWEVENT_LEAVE: return CursorLeft{};
        case SDL_WINDOWEVENT_FOCUS_GAINED: return WindowFocusChanged{true};
        case SDL_WINDOWEVENT_FOCUS_LOST: return WindowFocusChanged{false};
        // When the last window closes, SDL sends SDL_QUIT as well, so one click can yield two
        // CloseRequested events. Consumers must accept the repeat.
        case SDL_WINDOWEVENT_CLOSE: return CloseRequested{};
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<Event> translate_event(const SDL_Event& event, std::uint32_t window_id) {
    switch (event.type) {
        // A quit request belongs to no window, so it skips the window filter.
        case SDL_QUIT: return CloseRequested{};
        case SDL_WINDOWEVENT:
            if (other_window(event.window.windowID, window_id)) return std::nullopt;
            return translate_window_event(event.window);
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (other_window(event.key.windowID, window_id)) return std::nullopt;
            KeyCode key = key_code_from_sdl(event.key.keysym.sym);
            if (key == KeyCode::Unknown) return std::nullopt;
            if (event.type == SDL_KEYUP) return KeyReleased{key};
            // A held key keeps sending SDL_KEYDOWN with a nonzero repeat count. These pass on as
            // further KeyPressed events with the flag set, so a reader that wants only the first
            // press must check it.
            return KeyPressed{key, event.key.repeat != 0};
        }
        case SDL_TEXTINPUT:
            if (other_window(event.text.windowID, window_id)) return std::nullopt;
            // The text is copied because SDL's buffer lives inside the event, which the polling
            // loop overwrites with the next one.
            return TextEntered{std::string(event.text.text)};
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (other_window(event.button.windowID, window_id)) return std::nullopt;
            auto button = mouse_button_from_sdl(event.button.button);
            if (!button) return std::nullopt;
            if (event.type == SDL_MOUSEBUTTONDOWN) return MouseButtonPressed{*button};
            return MouseButtonReleased{*button};
        }
        case SDL_MOUSEMOTION:
            if (other_window(event.motion.windowID, window_id)) return std::nullopt;
            // SDL reports window coordinates, which are logical pixels.
            return CursorMoved{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
        case SDL_MOUSEWHEEL: {
            if (other_window(event.wheel.windowID, window_id)) return std::nullopt;
            // With flipped (natural) scrolling SDL reports negated amounts. Multiplying by -1
            // undoes that: a flipped y of -1 becomes 1.
            float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            // SDL2 counts the wheel in notches (lines); the precise values keep
            // the fractions of smooth-scrolling devices.
            return MouseWheel{WheelUnit::Line, sign * event.wheel.preciseX, sign * event.wheel.preciseY};
        }
        default: return std::nullopt;
    }
}

}  // namespace engine::platform
