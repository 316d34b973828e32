#pragma once
// The one application window with its OpenGL 4.3 core context.
#include "engine/error/expected.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Window;

namespace engine::platform {

// Presentation with vertical sync (adaptive where the driver offers it) or
// without.
enum class PresentMode : std::uint8_t { AutoVsync, AutoNoVsync };

struct WindowSettings {
    std::string title = "window";
    int width = 1280;  // inner size, logical pixels
    int height = 720;
    int min_width = 0;  // 0: no minimum
    int min_height = 0;
    bool resizable = true;
    PresentMode present_mode = PresentMode::AutoNoVsync;
    // The identifier the desktop groups the window under (X11 / Wayland
    // window class); empty: the window system's default.
    std::string class_name;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

class Window {
public:
    // `visible` false makes a hidden window (offscreen drawing).
    static Expected<std::unique_ptr<Window>> create(const WindowSettings& settings, bool visible);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    std::uint32_t id() const;
    // Inner size in logical pixels.
    Size size() const;
    Size minimum_size() const;
    // Size of the drawing surface in physical pixels.
    Size drawable_size() const;
    // Physical pixels per logical pixel, as the system reports it.
    float scale_factor() const;

    void set_title(std::string_view title);
    Result set_present_mode(PresentMode mode);
    // The mode in use: the last one set, or the driver's when it refused.
    PresentMode present_mode() const { return present_mode_; }

    void make_current();
    void swap_buffers();
    SDL_Window* sdl_window() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    PresentMode mode_in_use() const;  // what the current context's swap interval says
    PresentMode present_mode_ = PresentMode::AutoNoVsync;
};

}  // namespace engine::platform
