#pragma once
// The window and input layer of an app: `WindowPlugin` opens the primary
// window (or none, headless), feeds keyboard and mouse state and messages at
// the start of every frame, applies present-mode and cursor-icon requests,
// and runs the frame loop until the window is closed or an AppExit arrives.
//
// Each frame, in PreUpdate, `InputSet` (order game systems after it):
// the "just" sets of the button inputs are cleared, then the platform's
// events (and injected ones) are turned into the resources and messages
// below. Losing focus releases every held key and button. In Last, a changed
// `PrimaryWindow::present_mode` or `cursor_icon` is applied to the window.
//
// Resources: `input::ButtonInput<input::KeyCode>`,
// `input::ButtonInput<input::MouseButton>`, `CursorPosition`,
// `PrimaryWindow`, `Desktop`. Messages: `KeyboardInput`, `TextInput`,
// `MouseButtonInput`, `MouseWheel`, `CursorMoved`, `CursorLeft`,
// `WindowResized`, `WindowFocused`, `WindowCloseRequested`.
//
// The render plugin draws and presents in its own stages, through
// `PrimaryWindow::handle` (the window and its GL context).
#include "engine/app/app.hpp"
#include "engine/error/expected.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"
#include "engine/math/vec2.hpp"
#include "engine/platform/event.hpp"
#include "engine/window/settings.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::platform {
class Window;
}  // namespace engine::platform

namespace engine::window {

class Backend;

struct InputSet {};

// The primary window as it is now. Write `present_mode` or `cursor_icon` to
// change them (applied at the end of the frame; a present mode the driver
// refuses is logged and the field falls back to the mode in use). The size
// and scale factor are the window layer's to write.
struct PrimaryWindow {
    int width = 0;  // inner size, logical pixels
    int height = 0;
    // Physical pixels per logical pixel, as the system reports it.
    float scale_factor = 1;
    PresentMode present_mode = PresentMode::AutoNoVsync;
    CursorIcon cursor_icon = CursorIcon::Default;
    bool focused = true;
    // The window with its GL context; null when headless. For the render
    // plugin (make the context current, present). A copy keeps the window
    // and the window system open, so a renderer that holds one can free its
    // GL objects whatever order the app's resources are dropped in.
    std::shared_ptr<platform::Window> handle;

    friend bool operator==(const PrimaryWindow&, const PrimaryWindow&) = default;
};

// The cursor in logical pixels from the window's top-left corner; none while
// it is outside the window.
struct CursorPosition {
    std::optional<Vec2> position;
};

// The clipboard and the default browser, for systems.
class Desktop {
public:
    explicit Desktop(Backend* backend) : backend_(backend) {}
    Result set_clipboard_text(std::string_view text) const;
    // Opens `url` in the user's default browser.
    Result open_url(std::string_view url) const;

private:
    Backend* backend_;
};

enum class ButtonState : std::uint8_t { Pressed, Released };

struct KeyboardInput {
    input::KeyCode key = input::KeyCode::Unknown;
    ButtonState state = ButtonState::Pressed;
    bool repeat = false;  // the system's key repeat, not a new press
    // The text this press typed, when the system reported it right after the
    // key (empty for keys that type nothing).
    std::string text;
};
// Committed text from the keyboard or an input method, UTF-8.
struct TextInput {
    std::string text;
};
struct MouseButtonInput {
    input::MouseButton button = input::MouseButton::Left;
    ButtonState state = ButtonState::Pressed;
};
// Positive y scrolls away from the user, positive x to the right.
struct MouseWheel {
    platform::WheelUnit unit = platform::WheelUnit::Line;
    float x = 0;
    float y = 0;
};
struct CursorMoved {
    Vec2 position;  // logical pixels
};
struct CursorLeft {};
struct WindowResized {
    int width = 0;  // logical pixels
    int height = 0;
};
struct WindowFocused {
    bool focused = false;
};
// The user asked to close the window: this frame is the last one.
struct WindowCloseRequested {};

struct WindowPlugin {
    WindowSettings settings;
    void build(App& app) const;
};

// Queues an event as if the platform had reported it; it is handled with
// the next frame's input. For tests, mostly headless ones.
void inject_event(App& app, platform::Event event);

}  // namespace engine::window
