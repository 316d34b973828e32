#pragma once
// The window layer's link to the platform session. The platform headers and
// the ECS headers cannot meet in one translation unit (each has its own
// engine::Result), so the plugin talks to the platform only through this
// narrow class; failures come back as messages (empty: success).
#include "engine/platform/event.hpp"
#include "engine/window/settings.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::platform {
class Platform;
class Window;
}  // namespace engine::platform

namespace engine::window {

class Backend {
public:
    // Null with `error` set when the window cannot be made.
    static std::unique_ptr<Backend> create(const WindowSettings& settings, std::string& error);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Appends the events that arrived since the last call.
    void poll(std::vector<platform::Event>& out);

    // The window; null when headless.
    platform::Window* window() const;
    // Inner size in logical pixels (the settings' size when headless).
    int width() const;
    int height() const;
    float scale_factor() const;

    PresentMode present_mode() const { return present_mode_; }
    std::string set_present_mode(PresentMode mode);
    CursorIcon cursor_icon() const;
    void set_cursor_icon(CursorIcon icon);
    std::string set_clipboard_text(std::string_view text);
    std::string open_url(std::string_view url);

private:
    Backend() = default;
    std::unique_ptr<platform::Platform> platform_;
    int headless_width_ = 0;
    int headless_height_ = 0;
    PresentMode present_mode_ = PresentMode::AutoNoVsync;
};

}  // namespace engine::window
