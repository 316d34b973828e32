#pragma once
// The primary window's settings and the window layer's small enums: the
// platform's own, plus how the window is run.
#include "engine/platform/platform.hpp"
#include "engine/platform/window.hpp"

namespace engine::window {

using platform::CursorIcon;
using platform::PresentMode;

// `Windowed` shows the window; `Offscreen` draws into a hidden window on the
// offscreen video driver; `Headless` has no window and no GPU (logic tests).
using WindowMode = platform::PlatformMode;

struct WindowSettings : platform::WindowSettings {
    WindowMode mode = WindowMode::Windowed;
};

}  // namespace engine::window
