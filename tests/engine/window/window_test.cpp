/*
 * Drives the window plugin through App and checks what it leaves in the world, first without a
 * display and then with real SDL windows. The headless tests queue platform events, run an update,
 * and read the button states, cursor position, primary window and collected messages that result.
 * One update is one frame, so a "just pressed" or "just released" state has to be checked before
 * the next update. The tests that open a window first look at its handle, since a machine may have
 * nothing to open it on, and some of them compare the plugin's state with the swap interval SDL
 * reports.
 */
#include "engine/window/window.hpp"
#include "tests/engine/support/drawing.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using namespace engine::window;
using input::KeyCode;
using input::MouseButton;

namespace {

// Keeps copies of the messages across frames, so a test can count them after the updates that
// delivered them.
template <class M>
struct Seen {
    std::vector<M> items;
};

// Appends without looking for duplicates, so a message delivered twice shows up as a wrong item
// count in the test.
template <class M>
void collect(MessageReader<M> reader, ResMut<Seen<M>> seen) {
    for (const M* m : reader.read()) seen.edit().items.push_back(*m);
}

WindowSettings headless() {
    WindowSettings s;
    s.mode = WindowMode::Headless;
    s.width = 800;
    s.height = 600;
    return s;
}

// The plugin is added in the constructor, so a test can read the window and input resources before
// its first frame.
struct HeadlessWindow : ::testing::Test {
    App app;
    HeadlessWindow() { app.add_plugin(WindowPlugin{headless()}); }

    // Returns a reference into the Seen<M> resource, which grows as frames run. Call it once per
    // message type and before the frames of interest: each call inserts a new, empty list.
    template <class M>
    const std::vector<M>& watch() {
        app.insert_resource(Seen<M>{});
        app.add_systems(Update, collect<M>);
        return app.world().resource<Seen<M>>()->items;
    }
    // Queues all events before the single update, so they are handled in the same frame and in the
    // order given. With no events it is a frame without input.
    void frame(std::vector<platform::Event> events = {}) {
        for (auto& e : events) inject_event(app, std::move(e));
        app.update();
    }
    const input::ButtonInput<KeyCode>& keys() { return *app.world().resource<input::ButtonInput<KeyCode>>(); }
    const input::ButtonInput<MouseButton>& buttons() {
        return *app.world().resource<input::ButtonInput<MouseButton>>();
    }
    const PrimaryWindow& primary() { return *app.world().resource<PrimaryWindow>(); }
    std::optional<Vec2> cursor() { return app.world().resource<CursorPosition>()->position; }
};

TEST_F(HeadlessWindow, KeyIsJustPressedForOneFrameHeldWhileDownAndJustReleasedOnce) {
    const auto& seen = watch<KeyboardInput>();
    frame({platform::KeyPressed{KeyCode::A}});
    EXPECT_TRUE(keys().just_pressed(KeyCode::A));
    EXPECT_TRUE(keys().pressed(KeyCode::A));

    frame({platform::KeyPressed{KeyCode::A, true}});  // the system's key repeat
    EXPECT_FALSE(keys().just_pressed(KeyCode::A));
    EXPECT_TRUE(keys().pressed(KeyCode::A));

    frame({platform::KeyReleased{KeyCode::A}});
    EXPECT_TRUE(keys().just_released(KeyCode::A));
    EXPECT_FALSE(keys().pressed(KeyCode::A));
    // An empty frame is enough to end the just-released state; no further key event is needed.
    frame();
    EXPECT_FALSE(keys().just_released(KeyCode::A));

    // Four frames ran but only three carried a key event: the press, the repeat and the release.
    // The repeat is still reported as a message, although it does not count as a new press.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].state, ButtonState::Pressed);
    EXPECT_FALSE(seen[0].repeat);
    EXPECT_TRUE(seen[1].repeat);
    EXPECT_EQ(seen[2].state, ButtonState::Released);
}

TEST_F(HeadlessWindow, LeftAndRightModifiersAreSeparateKeys) {
    frame({platform::KeyPressed{KeyCode::ControlRight}, platform::KeyPressed{KeyCode::ShiftLeft}});
    EXPECT_TRUE(keys().pressed(KeyCode::ControlRight));
    EXPECT_FALSE(keys().pressed(KeyCode::ControlLeft));
    EXPECT_TRUE(keys().pressed(KeyCode::ShiftLeft));
    frame({platform::KeyReleased{KeyCode::ControlLeft}});  // never pressed: nothing
    EXPECT_TRUE(keys().pressed(KeyCode::ControlRight));
    EXPECT_FALSE(keys().just_released(KeyCode::ControlLeft));
}

TEST_F(HeadlessWindow, FocusLossReleasesHeldKeysAndButtons) {
    frame({platform::KeyPressed{KeyCode::W}, platform::MouseButtonPressed{MouseButton::Left}});
    EXPECT_TRUE(buttons().just_pressed(MouseButton::Left));
    // No release event is sent here. Losing focus must end both holds by itself, or W would stay
    // held if its release went to another window.
    frame({platform::WindowFocusChanged{false}});
    EXPECT_FALSE(keys().pressed(KeyCode::W));
    EXPECT_TRUE(keys().just_released(KeyCode::W));
    EXPECT_FALSE(buttons().pressed(MouseButton::Left));
    EXPECT_TRUE(buttons().just_released(MouseButton::Left));
    EXPECT_FALSE(primary().focused);
    // The release that arrives after focus returns is not a second release.
    frame({platform::WindowFocusChanged{true}, platform::KeyReleased{KeyCode::W}});
    EXPECT_FALSE(keys().just_released(KeyCode::W));
    EXPECT_TRUE(primary().focused);
}

TEST_F(HeadlessWindow, WheelTextAndKeyTextAreReadOnce) {
    const auto& wheel = watch<MouseWheel>();
    const auto& text = watch<TextInput>();
    const auto& presses = watch<KeyboardInput>();
    frame({platform::MouseWheel{platform::WheelUnit::Pixel, 0, -12},
           platform::KeyPressed{KeyCode::A}, platform::TextEntered{"a"},
           platform::KeyPressed{KeyCode::Escape}, platform::TextEntered{"é"}});  // text of an input method
    // Two frames without events give the readers a chance to see the old messages again; the
    // counts below would then be too high.
    frame();
    frame();
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(wheel[0].unit, platform::WheelUnit::Pixel);
    EXPECT_EQ(wheel[0].y, -12);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0].text, "a");
    EXPECT_EQ(text[1].text, "é");
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].text, "a");
    // Text that follows another key press belongs to that press.
    EXPECT_EQ(presses[1].text, "é");
}

TEST_F(HeadlessWindow, CursorPositionIsNoneOutsideTheWindow) {
    EXPECT_EQ(cursor(), std::nullopt);
    frame({platform::CursorMoved{10, 20}});
    EXPECT_EQ(cursor(), (Vec2{10, 20}));
    frame({platform::CursorMoved{800, 20}});  // one past the right edge
    EXPECT_EQ(cursor(), std::nullopt);
    // The last position inside an 800 × 600 window: x runs from 0 to 799 and y from 0 to 599.
    frame({platform::CursorMoved{799, 599}});
    EXPECT_EQ(cursor(), (Vec2{799, 599}));
    frame({platform::CursorLeft{}});
    EXPECT_EQ(cursor(), std::nullopt);
    frame();  // no event: stays where it was
    EXPECT_EQ(cursor(), std::nullopt);
}

TEST_F(HeadlessWindow, ResizeUpdatesThePrimaryWindowAndTheCursorBounds) {
    const auto& resized = watch<WindowResized>();
    EXPECT_EQ(primary().width, 800);
    // The x of 500 lies inside the old width of 800 but outside the new 400, so the cursor is none
    // only if the resize takes effect before the move in the same frame.
    frame({platform::WindowResized{400, 300}, platform::CursorMoved{500, 10}});
    EXPECT_EQ(primary().width, 400);
    EXPECT_EQ(primary().height, 300);
    EXPECT_EQ(cursor(), std::nullopt);
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(resized[0].height, 300);
}

// The request is queued before run, so the first frame sees it. Update still runs once, which
// gives systems a chance to read the message before the loop ends.
TEST_F(HeadlessWindow, CloseRequestRunsThatFrameThenEndsTheLoopWithZero) {
    const auto& closes = watch<WindowCloseRequested>();
    app.init_resource<int>();
    app.add_systems(Update, [](ResMut<int> frames) { ++frames.edit(); });
    inject_event(app, platform::CloseRequested{});
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(*app.world().resource<int>(), 1);
    EXPECT_EQ(closes.size(), 1u);
}

TEST_F(HeadlessWindow, AnExitRequestEndsTheLoopWithItsStatus) {
    app.init_resource<int>();
    app.add_systems(Update, [](ResMut<int> frames, MessageWriter<AppExit> exit) {
        // The status is written during the third update, and the count stays at 3 because no
        // fourth one starts.
        if (++frames.edit() == 3) exit.write({7});
    });
    EXPECT_EQ(app.run(), 7);
    EXPECT_EQ(*app.world().resource<int>(), 3);
}

TEST_F(HeadlessWindow, DesktopServicesReportAnErrorWithoutAWindowSystem) {
    const Desktop& desktop = *app.world().resource<Desktop>();
    Result clip = desktop.set_clipboard_text("x");
    EXPECT_FALSE(clip);
    EXPECT_FALSE(clip.error().empty());
    Result url = desktop.open_url("https://example.invalid/");
    EXPECT_FALSE(url);
    EXPECT_FALSE(url.error().empty());
}

// With no real window to apply them to, the requested values must survive an update instead of
// being reset.
TEST_F(HeadlessWindow, PresentModeAndCursorIconRequestsAreKept) {
    app.world().resource_mut<PrimaryWindow>()->edit().present_mode = PresentMode::AutoVsync;
    app.world().resource_mut<PrimaryWindow>()->edit().cursor_icon = CursorIcon::RowResize;
    frame();
    EXPECT_EQ(primary().present_mode, PresentMode::AutoVsync);
    EXPECT_EQ(primary().cursor_icon, CursorIcon::RowResize);
}

// The minimum size lies below the requested 320 × 200, so it does not alter the size the window
// opens with.
WindowSettings offscreen() {
    WindowSettings s;
    s.mode = WindowMode::Offscreen;
    s.title = "offscreen";
    s.width = 320;
    s.height = 200;
    s.min_width = 160;
    s.min_height = 100;
    return s;
}

TEST(OffscreenWindow, OpensRunsThreeFramesAndExits) {
    App app;
    app.add_plugin(WindowPlugin{offscreen()});
    const PrimaryWindow& primary = *app.world().resource<PrimaryWindow>();
    if (!primary.handle) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen window system here");
    EXPECT_EQ(primary.width, 320);
    EXPECT_EQ(primary.height, 200);
    // The scale depends on the machine, so only its sign is checked.
    EXPECT_GT(primary.scale_factor, 0);
    app.init_resource<int>();
    app.add_systems(Update, [](ResMut<int> frames, MessageWriter<AppExit> exit) {
        if (++frames.edit() == 3) exit.write({0});
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(*app.world().resource<int>(), 3);
}

// The window has shared ownership. The weak pointer observes it without keeping it alive: it must
// outlast the App destroyed at the end of the block, then go with the last handle, which shows
// that nothing else still owns it.
TEST(OffscreenWindow, AHeldHandleKeepsTheWindowPastTheApp) {
    std::weak_ptr<platform::Window> watch;
    std::shared_ptr<platform::Window> held;
    {
        App app;
        app.add_plugin(WindowPlugin{offscreen()});
        held = app.world().resource<PrimaryWindow>()->handle;
        if (!held) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen window system here");
        watch = held;
    }
    EXPECT_FALSE(watch.expired());
    held.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(OffscreenWindow, PresentModeSwitchIsAppliedToTheContext) {
    App app;
    app.add_plugin(WindowPlugin{offscreen()});
    if (!app.world().resource<PrimaryWindow>()->handle) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen window system here");
    app.update();
    // SDL reports 0 when buffer swaps do not wait for vertical sync. The settings name no present
    // mode, so this checks the default.
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);

    app.world().resource_mut<PrimaryWindow>()->edit().present_mode = PresentMode::AutoVsync;
    app.update();
    // Compared with 0 rather than 1, because SDL reports adaptive sync as -1.
    EXPECT_NE(SDL_GL_GetSwapInterval(), 0);
    EXPECT_EQ(app.world().resource<PrimaryWindow>()->present_mode, PresentMode::AutoVsync);

    app.world().resource_mut<PrimaryWindow>()->edit().present_mode = PresentMode::AutoNoVsync;
    app.update();
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

// On a real display the driver may refuse a present mode (some refuse to
// switch vertical sync off); what the window reports must then be the mode
// the context really uses. Skipped where no display is open.
TEST(DisplayWindow, ReportedPresentModeIsTheOneTheContextUses) {
    WindowSettings settings = offscreen();
    settings.mode = WindowMode::Windowed;
    settings.present_mode = PresentMode::AutoVsync;
    App app;
    app.add_plugin(WindowPlugin{settings});
    if (!app.world().resource<PrimaryWindow>()->handle) GTEST_SKIP() << "no display here";
    // Asks SDL anew on each call, as the interval may change between updates. Any interval other
    // than 0, such as 1 or -1, counts as AutoVsync.
    const auto in_use = [] { return SDL_GL_GetSwapInterval() == 0 ? PresentMode::AutoNoVsync : PresentMode::AutoVsync; };
    app.update();
    EXPECT_EQ(app.world().resource<PrimaryWindow>()->present_mode, in_use()) << "the mode asked for at start";
    // Starting from AutoVsync, each step asks for the opposite of the previous request. The result
    // is compared with the mode in use, not with the wanted one, so a refused switch passes if it
    // is reported truthfully.
    for (PresentMode wanted : {PresentMode::AutoNoVsync, PresentMode::AutoVsync, PresentMode::AutoNoVsync}) {
        app.world().resource_mut<PrimaryWindow>()->edit().present_mode = wanted;
        app.update();
        // The check comes after a second update, so a report corrected one frame after the request
        // also passes.
        app.update();
        EXPECT_EQ(app.world().resource<PrimaryWindow>()->present_mode, in_use());
    }
}

}  // namespace
