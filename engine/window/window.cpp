/*
 * Connects the platform session to the app's frame loop. At the start of a frame, in `PreUpdate`,
 * polled and injected events become messages and update the input, cursor and window resources. At
 * its end, in `Last`, changes that systems made to `PrimaryWindow` are applied to the real window.
 * The runner repeats such frames until an exit status or a close request ends them. The
 * `WindowBackend` resource ties these steps together: it holds the session, the injected queue and
 * the close flag.
 */
#include "engine/window/window.hpp"

#include "engine/platform/input_events.hpp"
#include "engine/log/log.hpp"
#include "engine/window/backend.hpp"

#include <utility>
#include <variant>

namespace engine::window {

namespace {

auto logger() { return log::target("engine::window"); }

// Owns the platform session; holds events injected for the next frame and
// whether a close was asked for.
struct WindowBackend {
    // Shared because the window handle in `PrimaryWindow` also keeps the session alive.
    std::shared_ptr<Backend> backend;
    std::string error;  // why there is no backend
    std::vector<platform::Event> injected;
    // Set by `pump_events` and read by `run_frames` once the frame is over.
    bool close_requested = false;
};

using Keys = input::ButtonInput<input::KeyCode>;
using Buttons = input::ButtonInput<input::MouseButton>;

// Compared before copying, so an unchanged frame neither allocates nor marks
// the resource changed.
template <class K>
void publish(ResMut<input::ButtonInput<K>>& out, const input::ButtonInput<K>& now) {
    if (*out != now) out.edit() = now;
}

void pump_events(ResMut<WindowBackend> backend_res, ResMut<PrimaryWindow> window, ResMut<Keys> keys,
                 ResMut<Buttons> buttons, ResMut<CursorPosition> cursor, Local<input::InputState> state,
                 MessageWriter<KeyboardInput> key_out, MessageWriter<TextInput> text_out,
                 MessageWriter<MouseButtonInput> button_out, MessageWriter<MouseWheel> wheel_out,
                 MessageWriter<CursorMoved> moved_out, MessageWriter<CursorLeft> left_out,
                 MessageWriter<WindowResized> resized_out, MessageWriter<WindowFocused> focus_out,
                 MessageWriter<WindowCloseRequested> close_out) {
    // Draining the queue is bookkeeping and must not mark the resource changed.
    WindowBackend& wb = backend_res.bypass_change_detection();
    std::vector<platform::Event> events;
    if (wb.backend) wb.backend->poll(events);
    // Injected events come after the polled ones, in the order they were injected.
    for (auto& e : wb.injected) events.push_back(std::move(e));
    wb.injected.clear();

    state->begin_frame();
    // Events edit a copy that is compared once at the end, so a resize from 800 to 400 and back
    // within one frame leaves the resource unmarked.
    PrimaryWindow next = *window;
    // Key messages are held back until all events are read, because a key's text arrives as a
    // later event. A press of A followed by the text "a" gives one `KeyboardInput` carrying "a",
    // plus a separate `TextInput`.
    std::vector<KeyboardInput> key_messages;
    bool after_press = false;
    for (platform::Event& event : events) {
        // Checked again here: injected events skip the platform's check, and
        // a resize earlier in this frame's events moves the edge.
        if (auto* moved = std::get_if<platform::CursorMoved>(&event);
            moved && platform::past_edge(*moved, static_cast<float>(next.width), static_cast<float>(next.height))) {
            // The event is replaced in place, so the input state and the messages below both see
            // the cursor leave. With a width of 800, a resize to 400 and then a move to x = 500 is
            // tested against 400. `moved` is invalid after this assignment.
            event = platform::CursorLeft{};
        }
        platform::update_input(*state, event);
        std::visit(
            platform::Overloaded{
                [&](const platform::KeyPressed& e) {
                    key_messages.push_back({e.key, ButtonState::Pressed, e.repeat, {}});
                },
                [&](const platform::KeyReleased& e) {
                    key_messages.push_back({e.key, ButtonState::Released, false, {}});
                },
                [&](const platform::TextEntered& e) {
                    // The system reports a key's text right after the key.
                    if (after_press && key_messages.back().text.empty()) key_messages.back().text = e.text;
                    text_out.write({e.text});
                },
                [&](const platform::MouseButtonPressed& e) { button_out.write({e.button, ButtonState::Pressed}); },
                [&](const platform::MouseButtonReleased& e) {
                    button_out.write({e.button, ButtonState::Released});
                },
                [&](const platform::MouseWheel& e) { wheel_out.write({e.unit, e.x, e.y}); },
                [&](const platform::CursorMoved& e) { moved_out.write({Vec2{e.x, e.y}}); },
                [&](const platform::CursorLeft&) { left_out.write({}); },
                [&](const platform::WindowResized& e) {
                    next.width = e.width;
                    next.height = e.height;
                    // The event brings only the new size, so the scale factor is read again from
                    // the backend.
                    if (wb.backend) next.scale_factor = wb.backend->scale_factor();
                    resized_out.write({e.width, e.height});
                },
                [&](const platform::WindowFocusChanged& e) {
                    next.focused = e.focused;
                    focus_out.write({e.focused});
                },
                [&](const platform::CloseRequested&) {
                    // The flag stops the runner after this frame; the message lets systems react
                    // within it.
                    wb.close_requested = true;
                    close_out.write({});
                },
            },
            event);
        // Only the event directly after a press can supply its text: press, cursor move, text
        // leaves the key's text empty. It also means `key_messages` is not empty whenever this is
        // true, which the `back()` call relies on.
        after_press = std::holds_alternative<platform::KeyPressed>(event);
    }
    for (auto& k : key_messages) key_out.write(std::move(k));

    publish(keys, state->keys);
    publish(buttons, state->mouse_buttons);
    if (cursor->position != state->cursor) cursor.edit().position = state->cursor;
    window.set_if_neq(next);
}

// Applies the present mode and cursor icon that systems asked for.
void apply_window_requests(Res<WindowBackend> backend_res, ResMut<PrimaryWindow> window) {
    Backend* backend = backend_res->backend.get();
    if (!backend) return;
    // Compared with the mode the backend remembers, so a request that was already applied costs
    // nothing on later frames.
    if (window->present_mode != backend->present_mode()) {
        if (std::string error = backend->set_present_mode(window->present_mode); !error.empty()) {
            logger()->warn("cannot change the present mode: {}", error);
            // Putting the current mode back keeps the failed request from being retried, and the
            // warning repeated, every frame. Bypassing change detection keeps this correction from
            // looking like a new request.
            window.bypass_change_detection().present_mode = backend->present_mode();
        }
    }
    if (window->cursor_icon != backend->cursor_icon()) backend->set_cursor_icon(window->cursor_icon);
}

// Frames until an AppExit (its status) or a close request (status 0); the
// frame that reads the close request still runs in full.
int run_frames(App& app) {
    // `build` cannot return a failure, so a missing backend is turned into exit status 1 here,
    // before any frame runs.
    if (const auto* wb = app.world().resource<WindowBackend>(); wb && !wb->backend) {
        logger()->error("cannot open the window: {}", wb->error);
        return 1;
    }
    for (;;) {
        app.update();
        // Checked before the close flag, so an exit status given in the same frame as a close
        // request wins over 0.
        if (auto status = app.exit_status()) return *status;
        const auto* wb = app.world().resource<WindowBackend>();
        if (!wb || wb->close_requested) return 0;
    }
}

// Turns the backend's message convention, where empty means success, into a `Result`.
Result from_error(std::string error) {
    if (error.empty()) return {};
    return Error{std::move(error)};
}

}  // namespace

Result Desktop::set_clipboard_text(std::string_view text) const {
    if (!backend_) return Error{"no window system"};
    return from_error(backend_->set_clipboard_text(text));
}

Result Desktop::open_url(std::string_view url) const {
    if (!backend_) return Error{"no window system"};
    return from_error(backend_->open_url(url));
}

// A failure to open the window does not stop the build: the resources and systems are still added,
// with sizes taken from the settings, and `run_frames` reports the failure later.
void WindowPlugin::build(App& app) const {
    std::string error;
    std::shared_ptr<Backend> backend = Backend::create(settings, error);
    if (!backend) logger()->error("cannot open the window: {}", error);

    PrimaryWindow primary;
    primary.width = backend ? backend->width() : settings.width;
    primary.height = backend ? backend->height() : settings.height;
    primary.scale_factor = backend ? backend->scale_factor() : 1.0f;
    // The mode asked for, not the one in force; if they differ, `apply_window_requests` tries the
    // switch at the end of the first frame.
    primary.present_mode = settings.present_mode;
    // This aliasing pointer points at the window but shares ownership of the backend, so a held
    // handle keeps the whole session alive. Without a window the handle is left as it was.
    if (backend && backend->window()) primary.handle = std::shared_ptr<platform::Window>(backend, backend->window());

    app.insert_resource(primary);
    // Receives a plain pointer, taken before `backend` is moved below; the move does not change
    // the object's address.
    app.insert_resource(Desktop{backend.get()});
    app.insert_resource(Keys{});
    app.insert_resource(Buttons{});
    app.insert_resource(CursorPosition{});
    app.add_message<KeyboardInput>()
        .add_message<TextInput>()
        .add_message<MouseButtonInput>()
        .add_message<MouseWheel>()
        .add_message<CursorMoved>()
        .add_message<CursorLeft>()
        .add_message<WindowResized>()
        .add_message<WindowFocused>()
        .add_message<WindowCloseRequested>();
    app.insert_resource(WindowBackend{std::move(backend), std::move(error), {}, false});

    app.configure_sets(PreUpdate, set<InputSet>());
    // Being in `InputSet` lets other `PreUpdate` systems order themselves against the input
    // update.
    app.add_systems(PreUpdate, pump_events).in_set<InputSet>();
    app.add_systems(Last, apply_window_requests);
    app.set_runner(run_frames);
}

// The event waits for the next `pump_events`, which handles it even when there is no backend.
// Without the `WindowBackend` resource it is dropped.
void inject_event(App& app, platform::Event event) {
    if (auto* wb = app.world().resource_unmarked<WindowBackend>()) wb->injected.push_back(std::move(event));
}

}  // namespace engine::window
