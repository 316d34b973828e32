/*
 * Checks the translation of one SDL event into at most one engine event, without opening a window.
 * Small builders make the SDL events, translate_event maps them, and describe turns the result
 * into text, so that one table can compare events of different types as plain strings. The
 * builders mark their events as belonging to window 1, the id that the test passes as its own, and
 * an event from another window must give nothing.
 */
#include "engine/platform/sdl_events.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace {

using namespace engine::platform;
using engine::input::KeyCode;
using engine::input::MouseButton;

// The defaults describe a first press in our own window. The key symbol is filled in but not the
// scancode, so the translation has to work from the symbol.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0, Uint32 window = 1) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}
// SDL keeps presses and releases in the same button member, so the type alone tells them apart.
SDL_Event button(Uint32 type, Uint8 b) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = 1;
    e.button.button = b;
    return e;
}
SDL_Event wheel(float x, float y, Uint32 direction) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = 1;
    // Fills the precise deltas and not the whole-number x and y, so the row with 1.5 shows that
    // fractions of a step are kept.
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    // Flipped means that SDL's deltas have the opposite sign. The translation turns them back, so
    // 1 and 2 become -1 and -2.
    e.wheel.direction = direction;
    return e;
}
// SDL passes the new width and height in data1 and data2 for a size change. The leave, focus and
// close events carry nothing there, hence the zero defaults.
SDL_Event window_event(Uint8 kind, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = 1;
    e.window.event = kind;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}
SDL_Event text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = 1;
    // The text lives in a fixed array inside the event, so a longer string would be cut. For
    // shorter ones strncpy fills the rest with zeros.
    std::strncpy(e.text.text, t, sizeof(e.text.text) - 1);
    return e;
}
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = 1;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// A dropped event reads as "none". Keys and buttons are printed as the number of their enum value,
// so expected strings have to be built with the same conversion.
std::string describe(const std::optional<Event>& e) {
    if (!e) return "none";
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // In this generic lambda if constexpr compiles just the branch that fits the type, so
            // v.key is not looked up on an event without a key. The last else takes whatever is
            // left: a type added to Event later would read as "Close" until it gets a branch.
            if constexpr (std::is_same_v<T, KeyPressed>)
                return "KeyPressed " + std::to_string(int(v.key)) + (v.repeat ? " repeat" : "");
            else if constexpr (std::is_same_v<T, KeyReleased>) return "KeyReleased " + std::to_string(int(v.key));
            else if constexpr (std::is_same_v<T, TextEntered>) return "Text " + v.text;
            else if constexpr (std::is_same_v<T, MouseButtonPressed>)
                return "ButtonPressed " + std::to_string(int(v.button));
            else if constexpr (std::is_same_v<T, MouseButtonReleased>)
                return "ButtonReleased " + std::to_string(int(v.button));
            else if constexpr (std::is_same_v<T, MouseWheel>)
                return "Wheel " + std::to_string(v.x) + " " + std::to_string(v.y);
            else if constexpr (std::is_same_v<T, CursorMoved>)
                return "Cursor " + std::to_string(v.x) + " " + std::to_string(v.y);
            else if constexpr (std::is_same_v<T, CursorLeft>) return "CursorLeft";
            else if constexpr (std::is_same_v<T, WindowResized>)
                return "Resized " + std::to_string(v.width) + "x" + std::to_string(v.height);
            else if constexpr (std::is_same_v<T, WindowFocusChanged>) return v.focused ? "Focus" : "Blur";
            else return "Close";
        },
        *e);
}

struct EventCase {
    // Used as the last part of the test's name, so it is limited to letters, digits and
    // underscores.
    const char* name;
    SDL_Event in;
    // Has to match describe letter for letter. std::to_string prints floating-point numbers with
    // six decimals, so 1.5 is written 1.500000.
    std::string out;
};

class TranslateEvent : public testing::TestWithParam<EventCase> {};

TEST_P(TranslateEvent, GivesOurEvent) { EXPECT_EQ(describe(translate_event(GetParam().in, 1)), GetParam().out); }

// Keeps the table rows short. It must convert as describe does, or the key rows would no longer
// match.
std::string k(KeyCode c) { return std::to_string(int(c)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, TranslateEvent,
    testing::Values(
        EventCase{"letter", key(SDL_KEYDOWN, SDLK_q), "KeyPressed " + k(KeyCode::Q)},
        EventCase{"repeat", key(SDL_KEYDOWN, SDLK_DOWN, 1), "KeyPressed " + k(KeyCode::Down) + " repeat"},
        EventCase{"right_ctrl_up", key(SDL_KEYUP, SDLK_RCTRL), "KeyReleased " + k(KeyCode::ControlRight)},
        EventCase{"left_alt", key(SDL_KEYDOWN, SDLK_LALT), "KeyPressed " + k(KeyCode::AltLeft)},
        EventCase{"digit", key(SDL_KEYDOWN, SDLK_7), "KeyPressed " + k(KeyCode::Digit7)},
        EventCase{"function_key", key(SDL_KEYDOWN, SDLK_F12), "KeyPressed " + k(KeyCode::F12)},
        EventCase{"numpad", key(SDL_KEYDOWN, SDLK_KP_9), "KeyPressed " + k(KeyCode::Numpad9)},
        EventCase{"unknown_key_dropped", key(SDL_KEYDOWN, SDLK_AUDIOMUTE), "none"},
        EventCase{"other_window_dropped", key(SDL_KEYDOWN, SDLK_q, 0, 2), "none"},
        EventCase{"text", text("\xC3\xA4"), "Text \xC3\xA4"},
        EventCase{"left_button", button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
                  "ButtonPressed " + std::to_string(int(MouseButton::Left))},
        EventCase{"back_button", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1),
                  "ButtonReleased " + std::to_string(int(MouseButton::Back))},
        EventCase{"wheel", wheel(0.f, 1.5f, SDL_MOUSEWHEEL_NORMAL), "Wheel 0.000000 1.500000"},
        EventCase{"wheel_flipped", wheel(1.f, 2.f, SDL_MOUSEWHEEL_FLIPPED), "Wheel -1.000000 -2.000000"},
        EventCase{"motion", motion(30, 7), "Cursor 30.000000 7.000000"},
        EventCase{"leave", window_event(SDL_WINDOWEVENT_LEAVE), "CursorLeft"},
        EventCase{"resize", window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), "Resized 800x600"},
        EventCase{"focus_lost", window_event(SDL_WINDOWEVENT_FOCUS_LOST), "Blur"},
        EventCase{"window_close", window_event(SDL_WINDOWEVENT_CLOSE), "Close"},
        EventCase{"quit", [] {
                      // A quit request belongs to the whole application, so no window id is set
                      // and the window check must not drop it. It gives the same result as closing
                      // the window.
                      SDL_Event e{};
                      e.type = SDL_QUIT;
                      return e;
                  }(),
                  "Close"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
