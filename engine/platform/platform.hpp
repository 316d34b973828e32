#pragma once
// The window system session: the window (if any), the event pump, cursor
// icons, the clipboard and opening URLs.
//
// Modes: `Windowed` shows the window; `Offscreen` uses SDL's offscreen video
// driver (a GL context with no display, for tests that draw); `Headless` has
// no window and no GPU, for tests of logic. The first platform of the process
// picks the video driver; the video system then stays up until the process
// ends, so platforms can be created and destroyed in sequence.
#include "engine/platform/event.hpp"
#include "engine/error/expected.hpp"
#include "engine/platform/window.hpp"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

struct SDL_Cursor;

namespace engine::platform {

enum class PlatformMode : std::uint8_t { Windowed, Offscreen, Headless };

enum class CursorIcon : std::uint8_t { Default, Crosshair, RowResize };

class Platform {
public:
    static Expected<std::unique_ptr<Platform>> create(PlatformMode mode, const WindowSettings& settings = {});
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    PlatformMode mode() const { return mode_; }
    // The window; null in headless mode.
    Window* window() { return window_.get(); }

    // Appends the events that arrived since the last call, in order.
    void poll_events(std::vector<Event>& out);
    // True once the user asked to close the window; the frame loop then ends.
    bool close_requested() const { return close_requested_; }

    void set_cursor_icon(CursorIcon icon);
    CursorIcon cursor_icon() const { return cursor_icon_; }
    Result set_clipboard_text(std::string_view text);
    // Opens the URL in the user's default browser.
    Result open_url(std::string_view url);

private:
    Platform() = default;
    PlatformMode mode_ = PlatformMode::Headless;
    bool video_initialised_ = false;
    std::unique_ptr<Window> window_;
    bool close_requested_ = false;
    CursorIcon cursor_icon_ = CursorIcon::Default;
    std::array<SDL_Cursor*, 3> cursors_{};
};

}  // namespace engine::platform
