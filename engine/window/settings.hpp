#pragma once
// The primary window's settings and the window layer's small enums, kept free
// of both the ECS and the platform headers so either side can include them.
#include <cstdint>
#include <string>

namespace engine::window {

// Presentation with vertical sync (adaptive where the driver offers it) or
// without.
enum class PresentMode : std::uint8_t { AutoVsync, AutoNoVsync };

enum class CursorIcon : std::uint8_t { Default, Crosshair, RowResize };

// `Windowed` shows the window; `Offscreen` draws into a hidden window on the
// offscreen video driver; `Headless` has no window and no GPU (logic tests).
enum class WindowMode : std::uint8_t { Windowed, Offscreen, Headless };

struct WindowSettings {
    std::string title = "window";
    int width = 1280;  // inner size, logical pixels
    int height = 720;
    int min_width = 0;  // 0: no minimum
    int min_height = 0;
    bool resizable = true;
    PresentMode present_mode = PresentMode::AutoNoVsync;
    // The identifier the desktop groups the window under; empty: the default.
    std::string class_name;
    WindowMode mode = WindowMode::Windowed;
};

}  // namespace engine::window
