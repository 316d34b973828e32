#include "engine/platform/platform.hpp"

#include "engine/platform/sdl_events.hpp"

#include <SDL2/SDL.h>

#include <string>

namespace engine::platform {

namespace {

const char* const kHeadless = "no window system in headless mode";

// The video system and the GL driver are started once and kept until the
// process ends. Unloading the driver when a window closes and loading it again
// for the next one costs time and leaves the driver's own allocations behind
// in unmapped code; test suites create many platforms in one process.
Result start_video(PlatformMode mode) {
    static bool started = false;
    if (started) return {};
    if (mode == PlatformMode::Offscreen) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (mode == PlatformMode::Offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (rc != 0) return Error{std::string("cannot start the video system: ") + SDL_GetError()};
    // A reference of our own on the GL library; windows take and drop theirs.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error{std::string("cannot load the OpenGL library: ") + SDL_GetError()};
    }
    started = true;
    return {};
}

}  // namespace

Expected<std::unique_ptr<Platform>> Platform::create(PlatformMode mode, const WindowSettings& settings) {
    std::unique_ptr<Platform> platform(new Platform());
    platform->mode_ = mode;
    if (mode == PlatformMode::Headless) return platform;

    if (Result video = start_video(mode); !video) return Error{video.error()};
    platform->video_initialised_ = true;

    auto window = Window::create(settings, mode == PlatformMode::Windowed);
    if (!window) return Error{window.error()};
    platform->window_ = std::move(window.value());
    return platform;
}

Platform::~Platform() {
    window_.reset();
    for (SDL_Cursor* cursor : cursors_) {
        if (cursor) SDL_FreeCursor(cursor);
    }
}

void Platform::poll_events(std::vector<Event>& out) {
    if (!video_initialised_) return;
    std::uint32_t id = window_ ? window_->id() : 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        auto translated = translate_event(event, id);
        if (!translated) continue;
        if (std::holds_alternative<CloseRequested>(*translated)) close_requested_ = true;
        if (auto* moved = std::get_if<CursorMoved>(&*translated); moved && window_) {
            Size size = window_->size();
            if (past_edge(*moved, static_cast<float>(size.width), static_cast<float>(size.height))) {
                translated = CursorLeft{};
            }
        }
        out.push_back(std::move(*translated));
    }
}

void Platform::set_cursor_icon(CursorIcon icon) {
    cursor_icon_ = icon;
    if (!video_initialised_) return;
    auto index = static_cast<std::size_t>(icon);
    if (!cursors_[index]) {
        static constexpr SDL_SystemCursor kSystem[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_CROSSHAIR,
                                                       SDL_SYSTEM_CURSOR_SIZENS};
        cursors_[index] = SDL_CreateSystemCursor(kSystem[index]);
    }
    // A system without that cursor keeps the current one.
    if (cursors_[index]) SDL_SetCursor(cursors_[index]);
}

Result Platform::set_clipboard_text(std::string_view text) {
    if (!video_initialised_) return Error{kHeadless};
    if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
        return Error{std::string("cannot write the clipboard: ") + SDL_GetError()};
    }
    return {};
}

Result Platform::open_url(std::string_view url) {
    if (!video_initialised_) return Error{kHeadless};
    if (SDL_OpenURL(std::string(url).c_str()) != 0) {
        return Error{std::string("cannot open ") + std::string(url) + ": " + SDL_GetError()};
    }
    return {};
}

}  // namespace engine::platform
