/*
 * Carries out the window layer's calls by forwarding them to one owned platform session. Size and
 * scale factor are read from the live window each time, falling back to the creation settings and
 * a scale of 1 when there is no window.
 */
#include "engine/window/backend.hpp"

#include "engine/platform/platform.hpp"

namespace engine::window {

std::unique_ptr<Backend> Backend::create(const WindowSettings& settings, std::string& error) {
    auto created = platform::Platform::create(settings.mode, settings);
    if (!created) {
        error = created.error();
        return nullptr;
    }
    // The constructor is private, which rules out `std::make_unique`.
    std::unique_ptr<Backend> backend(new Backend());
    backend->platform_ = std::move(created.value());
    backend->headless_width_ = settings.width;
    backend->headless_height_ = settings.height;
    const platform::Window* w = backend->window();
    // The window may run in another mode than the one asked for, so its own answer is recorded.
    backend->present_mode_ = w ? w->present_mode() : settings.present_mode;
    return backend;
}

// Defined here because the header only forward-declares `Platform`, and `unique_ptr` needs the
// complete type to delete it.
Backend::~Backend() = default;

void Backend::poll(std::vector<platform::Event>& out) { platform_->poll_events(out); }

platform::Window* Backend::window() const { return platform_->window(); }

int Backend::width() const {
    const platform::Window* w = window();
    return w ? w->size().width : headless_width_;
}

int Backend::height() const {
    const platform::Window* w = window();
    return w ? w->size().height : headless_height_;
}

float Backend::scale_factor() const {
    const platform::Window* w = window();
    return w ? w->scale_factor() : 1.0f;
}

std::string Backend::set_present_mode(PresentMode mode) {
    if (platform::Window* w = window()) {
        if (Result s = w->set_present_mode(mode); !s) {
            // After a failure the mode really in force is read back, so `present_mode()` stays
            // truthful.
            present_mode_ = w->present_mode();
            return s.error();
        }
    }
    present_mode_ = mode;
    return {};
}

CursorIcon Backend::cursor_icon() const { return platform_->cursor_icon(); }

void Backend::set_cursor_icon(CursorIcon icon) { platform_->set_cursor_icon(icon); }

std::string Backend::set_clipboard_text(std::string_view text) { return platform_->set_clipboard_text(text).error(); }

std::string Backend::open_url(std::string_view url) { return platform_->open_url(url).error(); }

}  // namespace engine::window
