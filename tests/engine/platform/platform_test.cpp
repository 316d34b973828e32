/*
 * Runs the platform layer against the real SDL in two modes: headless, which has no window and
 * refuses desktop services with an error, and offscreen, which does have one. Raw events pushed
 * into SDL's queue come out of poll_events as engine events, which update_input can then feed to
 * an InputState. Creating a window may queue events of its own, so tests that need to know exactly
 * what arrives empty the queue first. Where no offscreen window can be made, the tests go through
 * the skip macro.
 */
#include "engine/input/input_state.hpp"
#include "engine/platform/input_events.hpp"
#include "engine/platform/platform.hpp"
#include "tests/engine/support/drawing.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace engine::platform;
using engine::Result;

// Drops the error and returns null when creation fails, so each caller has to check the pointer
// before using it.
std::unique_ptr<Platform> offscreen(const WindowSettings& settings = {}) {
    auto platform = Platform::create(PlatformMode::Offscreen, settings);
    if (!platform) return nullptr;
    // The pointer has a single owner, so it is moved out of the result instead of being copied.
    return std::move(platform.value());
}

TEST(HeadlessPlatform, HasNoWindowAndRefusesDesktopServices) {
    auto created = Platform::create(PlatformMode::Headless);
    ASSERT_TRUE(created) << created.error();
    Platform& platform = *created.value();
    EXPECT_EQ(platform.window(), nullptr);
    std::vector<Event> events;
    // Polling is allowed without a window and simply brings nothing, so a main loop needs no
    // special case for this mode.
    platform.poll_events(events);
    EXPECT_TRUE(events.empty());
    Result clip = platform.set_clipboard_text("x");
    EXPECT_FALSE(clip);
    // A refusal has to carry a message as well as the failure.
    EXPECT_FALSE(clip.error().empty());
    Result url = platform.open_url("https://example.invalid/");
    EXPECT_FALSE(url);
    EXPECT_FALSE(url.error().empty());
}

TEST(OffscreenPlatform, WindowHasTheSettingsSizesAndAScaleFactor) {
    WindowSettings settings;
    settings.title = "test";
    settings.width = 320;
    settings.height = 200;
    settings.min_width = 160;
    settings.min_height = 100;
    auto platform = offscreen(settings);
    // platform is null where no offscreen window can be made, so this check has to stand before
    // its first use.
    if (!platform) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen window system here");
    Window& window = *platform->window();
    EXPECT_EQ(window.size(), (Size{320, 200}));
    EXPECT_EQ(window.minimum_size(), (Size{160, 100}));
    // The factor is drawable pixels per window unit, so 640 pixels across a width of 320 would
    // give 2. The real ratio depends on the machine and is therefore worked out here instead of
    // being written as a number.
    EXPECT_EQ(window.scale_factor(),
              static_cast<float>(window.drawable_size().width) / static_cast<float>(window.size().width));
}

TEST(OffscreenPlatform, PresentModeSwitchesAtRunTime) {
    auto platform = offscreen();
    if (!platform) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen window system here");
    Window& window = *platform->window();
    EXPECT_EQ(window.present_mode(), PresentMode::AutoNoVsync);
    ASSERT_TRUE(window.set_present_mode(PresentMode::AutoVsync));
    EXPECT_EQ(window.present_mode(), PresentMode::AutoVsync);
    // SDL reports adaptive vsync as -1 and plain vsync as 1, so any value but zero counts as on.
    EXPECT_NE(SDL_GL_GetSwapInterval(), 0);
    ASSERT_TRUE(window.set_present_mode(PresentMode::AutoNoVsync));
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

TEST(OffscreenPlatform, CloseRequestEndsTheLoopAndIsReportedAsAnEvent) {
    auto platform = offscreen();
    if (!platform) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen window system here");
    EXPECT_FALSE(platform->close_requested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    std::vector<Event> events;
    platform->poll_events(events);
    EXPECT_TRUE(platform->close_requested());
    ASSERT_FALSE(events.empty());
    // Looks at the last event, because those queued by creating the window may come before it.
    EXPECT_TRUE(std::holds_alternative<CloseRequested>(events.back()));
}

TEST(OffscreenPlatform, PointerBeyondTheWindowEdgeCountsAsLeft) {
    WindowSettings settings;
    settings.width = 100;
    settings.height = 80;
    auto platform = offscreen(settings);
    if (!platform) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen window system here");
    std::vector<Event> events;
    platform->poll_events(events);  // whatever creating the window queued
    events.clear();
    // In a window of 100 by 80, x runs from 0 to 99 and y from 0 to 79. So (99, 79) is the last
    // point inside and x = 100 the first one outside. Inside and outside alternate, which shows
    // that the pointer can leave and come back.
    for (auto [x, y] : {std::pair{10, 20}, std::pair{-3, 20}, std::pair{99, 79}, std::pair{100, 79}}) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        // The event has to carry this window's id, since events for other windows are dropped.
        motion.motion.windowID = platform->window()->id();
        motion.motion.x = x;
        motion.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&motion), 1);
    }
    platform->poll_events(events);
    // Each motion gives exactly one event: a move or a leave, never both.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<CursorMoved>(events[0]));
    EXPECT_TRUE(std::holds_alternative<CursorLeft>(events[1]));
    EXPECT_TRUE(std::holds_alternative<CursorMoved>(events[2]));
    EXPECT_TRUE(std::holds_alternative<CursorLeft>(events[3]));
}

TEST(OffscreenPlatform, PumpedEventsDriveTheInputState) {
    auto platform = offscreen();
    if (!platform) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen window system here");
    std::vector<Event> events;
    // Takes out whatever creating the window queued, so that it does not mix with the key pushed
    // below.
    platform->poll_events(events);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = platform->window()->id();
    key.key.keysym.sym = SDLK_LSHIFT;
    ASSERT_EQ(SDL_PushEvent(&key), 1);

    engine::input::InputState input;
    // Comes before the events are fed in; called after them, it would clear the just_pressed edge
    // that is checked below.
    input.begin_frame();
    events.clear();
    platform->poll_events(events);
    for (const Event& e : events) update_input(input, e);
    EXPECT_TRUE(input.keys.just_pressed(engine::input::KeyCode::ShiftLeft));
    EXPECT_TRUE(input.shift());
}

TEST(OffscreenPlatform, ClipboardWriteSucceedsWithAWindowSystem) {
    auto platform = offscreen();
    if (!platform) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen window system here");
    Result written = platform->set_clipboard_text("pos 100 200 7");
    ASSERT_TRUE(written) << written.error();
    // Reads back through SDL and not through the platform object, so the text must really have
    // reached the clipboard. SDL allocates the returned string, which is why SDL_free releases it.
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "pos 100 200 7");
    SDL_free(text);
}

TEST(OffscreenPlatform, PlatformsCanComeAndGoInOneProcess) {
    // Each platform is destroyed at the end of its round, so creating one has to work again after
    // an earlier shutdown in the same process.
    for (int round = 0; round < 3; ++round) {
        auto platform = offscreen();
        if (!platform) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen window system here");
        EXPECT_NE(platform->window(), nullptr);
        platform->set_cursor_icon(CursorIcon::RowResize);
        EXPECT_EQ(platform->cursor_icon(), CursorIcon::RowResize);
    }
}

}  // namespace
