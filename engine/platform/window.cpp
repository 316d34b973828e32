/*
 * Creates and owns one SDL window together with its OpenGL context, and wraps the calls that need
 * either handle. Creation runs in a fixed order: context attributes, window, context, then the
 * present mode, which needs a current context. A failure on the way returns an error, and the
 * destructor frees what already exists. Sizes come in two units, logical for the window and
 * physical for the drawing surface, and the scale factor links them.
 */
#include "engine/platform/window.hpp"


#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

namespace engine::platform {

Expected<std::unique_ptr<Window>> Window::create(const WindowSettings& settings, bool visible) {
    // These attributes are global SDL state read while the window and context are created, so they
    // must be set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws into its own colour images and never uses depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    if (!settings.class_name.empty()) {
        // SDL reads the class from the environment when it creates a window;
        // a value the user set there wins.
        setenv("SDL_VIDEO_X11_WMCLASS", settings.class_name.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", settings.class_name.c_str(), 0);
    }

    // ALLOW_HIGHDPI lets the drawing surface have more pixels than the logical size, which is why
    // drawable_size() and size() can differ.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* sdl = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       settings.width, settings.height, flags);
    if (!sdl) return Error{std::string("cannot create window: ") + SDL_GetError()};
    // From here the object owns the SDL window, so the early return below destroys it. The context
    // pointer is still null then, which the destructor checks.
    std::unique_ptr<Window> window(new Window());
    window->window_ = sdl;
    if (settings.min_width > 0 || settings.min_height > 0) {
        SDL_SetWindowMinimumSize(sdl, settings.min_width, settings.min_height);
    }
    window->context_ = SDL_GL_CreateContext(sdl);
    if (!window->context_) {
        return Error{std::string("cannot create an OpenGL 4.3 core context: ") +
                                                     SDL_GetError()};
    }
    // A mode the driver refuses leaves the one it uses on record; the window
    // layer reports the refusal when it sees the request still differs.
    (void)window->set_present_mode(settings.present_mode);
    return window;
}

// The context goes first, while the window it draws to still exists.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

std::uint32_t Window::id() const { return SDL_GetWindowID(window_); }

Size Window::size() const {
    Size s;
    SDL_GetWindowSize(window_, &s.width, &s.height);
    return s;
}

Size Window::minimum_size() const {
    Size s;
    SDL_GetWindowMinimumSize(window_, &s.width, &s.height);
    return s;
}

Size Window::drawable_size() const {
    Size s;
    SDL_GL_GetDrawableSize(window_, &s.width, &s.height);
    return s;
}

// Derived from the widths alone: 2560 physical over 1280 logical pixels gives 2. A width of zero
// gives 1 instead of a division by zero.
float Window::scale_factor() const {
    Size logical = size();
    Size physical = drawable_size();
    if (logical.width <= 0) return 1.0f;
    return static_cast<float>(physical.width) / static_cast<float>(logical.width);
}

void Window::set_title(std::string_view title) { SDL_SetWindowTitle(window_, std::string(title).c_str()); }

// The swap interval belongs to the current context, so this makes the window's context current and
// leaves it so.
Result Window::set_present_mode(PresentMode mode) {
    make_current();
    if (mode == PresentMode::AutoNoVsync) {
        if (SDL_GL_SetSwapInterval(0) != 0) {
            // The message is taken before mode_in_use() makes another SDL call, which could
            // replace the error text.
            std::string error = std::string("cannot switch vertical sync off: ") + SDL_GetError();
            present_mode_ = mode_in_use();
            return Error{std::move(error)};
        }
    } else if (SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0) {
        // Adaptive sync first (no stall on a late frame), plain sync otherwise.
        std::string error = std::string("cannot switch vertical sync on: ") + SDL_GetError();
        present_mode_ = mode_in_use();
        return Error{std::move(error)};
    }
    present_mode_ = mode;
    return {};
}

PresentMode Window::mode_in_use() const {
    // Any nonzero interval counts as vertical sync, including -1 for the adaptive kind.
    return SDL_GL_GetSwapInterval() == 0 ? PresentMode::AutoNoVsync : PresentMode::AutoVsync;
}

void Window::make_current() { SDL_GL_MakeCurrent(window_, context_); }

void Window::swap_buffers() { SDL_GL_SwapWindow(window_); }

}  // namespace engine::platform
