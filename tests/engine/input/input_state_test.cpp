/*
 * Checks how input events become held state, edges that last one frame, and sums per frame. Events
 * pass through update_input into an InputState, and begin_frame has to run between frames: it
 * drops edges, wheel sums and text, while held buttons carry over. The table at the start drives
 * ButtonInput directly, with clear marking the start of each frame.
 */
#include "engine/input/input_state.hpp"
#include "engine/platform/input_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::input::ButtonInput;
using engine::input::InputState;
using engine::input::KeyCode;
using engine::input::MouseButton;
using engine::Vec2;
namespace platform = engine::platform;

// One frame of key events: '+' presses, '-' releases.
struct Step {
    std::string ops;  // e.g. "+-": press then release within the frame
    // The three flags are the state expected once the step's ops have all been applied. Empty ops
    // stand for a frame without events.
    bool held;
    bool just_pressed;
    bool just_released;
};

struct ButtonCase {
    // Also becomes part of the test's name, where GoogleTest accepts letters, digits and
    // underscores.
    const char* name;
    std::vector<Step> frames;
};

class ButtonInputFrames : public testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonInputFrames, FollowsPressesAndReleasesFrameByFrame) {
    // One object lives through all frames of a case, so what a step leaves held is the starting
    // point of the next.
    ButtonInput<KeyCode> keys;
    int frame = 0;
    for (const Step& step : GetParam().frames) {
        // Has to come before the frame's events: run after them, it would wipe the edges checked
        // below. It leaves held keys alone, which is why an empty step after "+" still expects
        // held.
        keys.clear();
        // For "+-" the press sets held and just_pressed, then the release ends the hold and sets
        // just_released without taking just_pressed back. The result is false, true, true.
        for (char op : step.ops) {
            if (op == '+') keys.press(KeyCode::W);
            if (op == '-') keys.release(KeyCode::W);
        }
        SCOPED_TRACE("frame " + std::to_string(frame++));
        EXPECT_EQ(keys.pressed(KeyCode::W), step.held);
        EXPECT_EQ(keys.just_pressed(KeyCode::W), step.just_pressed);
        EXPECT_EQ(keys.just_released(KeyCode::W), step.just_released);
        // No step touches S, so this catches state leaking from one key to another.
        EXPECT_FALSE(keys.pressed(KeyCode::S));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonInputFrames,
    testing::Values(ButtonCase{"hold_then_release",
                               {{"+", true, true, false}, {"", true, false, false}, {"-", false, false, true},
                                {"", false, false, false}}},
                    // A key repeat is not a second press.
                    ButtonCase{"repeat_is_not_a_new_press", {{"+", true, true, false}, {"+", true, false, false}}},
                    // A tap inside one frame is still seen as pressed and released.
                    ButtonCase{"tap_within_one_frame", {{"+-", false, true, true}, {"", false, false, false}}},
                    // A release without a press (key held before focus) is ignored.
                    ButtonCase{"release_of_unheld_key", {{"-", false, false, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputState, LeftAndRightModifiersAreSeparateKeysAndBothCount) {
    InputState input;
    // Right Ctrl is paired with left Shift, so ctrl() and shift() cannot both pass by looking at
    // the same single side.
    platform::update_input(input, platform::KeyPressed{KeyCode::ControlRight});
    platform::update_input(input, platform::KeyPressed{KeyCode::ShiftLeft});
    EXPECT_TRUE(input.keys.pressed(KeyCode::ControlRight));
    EXPECT_FALSE(input.keys.pressed(KeyCode::ControlLeft));
    EXPECT_TRUE(input.ctrl());
    EXPECT_TRUE(input.shift());
    EXPECT_FALSE(input.alt());
}

TEST(InputState, CursorIsNoneOutsideTheWindow) {
    InputState input;
    EXPECT_FALSE(input.cursor.has_value());
    platform::update_input(input, platform::CursorMoved{12.5f, 40});
    ASSERT_TRUE(input.cursor.has_value());
    EXPECT_EQ(*input.cursor, (Vec2{12.5f, 40}));
    platform::update_input(input, platform::CursorLeft{});
    EXPECT_FALSE(input.cursor.has_value());
    // A new frame must not bring back the last known position.
    input.begin_frame();
    EXPECT_FALSE(input.cursor.has_value());
}

TEST(InputState, WheelSumsPerUnitWithinAFrameAndStartsAtZeroNextFrame) {
    InputState input;
    platform::update_input(input, platform::MouseWheel{platform::WheelUnit::Line, 0, 1});
    platform::update_input(input, platform::MouseWheel{platform::WheelUnit::Line, 0, 2});
    platform::update_input(input, platform::MouseWheel{platform::WheelUnit::Pixel, 3, -7});
    // The line steps 1 and 2 add up to 3, while the pixel step goes into a sum of its own, because
    // the two units cannot be added together.
    EXPECT_EQ(input.wheel.lines, (Vec2{0, 3}));
    EXPECT_EQ(input.wheel.pixels, (Vec2{3, -7}));
    input.begin_frame();
    EXPECT_EQ(input.wheel.lines, (Vec2{0, 0}));
    EXPECT_EQ(input.wheel.pixels, (Vec2{0, 0}));
}

TEST(InputState, TextChunksKeepTheirOrderForOneFrame) {
    InputState input;
    platform::update_input(input, platform::TextEntered{"h"});
    // A two-byte UTF-8 sequence has to arrive whole, and as a chunk of its own instead of being
    // joined to the one before.
    platform::update_input(input, platform::TextEntered{"\xC3\xA9"});
    EXPECT_EQ(input.text, (std::vector<std::string>{"h", "\xC3\xA9"}));
    input.begin_frame();
    EXPECT_TRUE(input.text.empty());
}

TEST(InputState, MouseButtonsFollowPressAndRelease) {
    InputState input;
    platform::update_input(input, platform::MouseButtonPressed{MouseButton::Right});
    EXPECT_TRUE(input.mouse_buttons.just_pressed(MouseButton::Right));
    // Ends the frame of the press, so the release is only noticed if the held state survived into
    // the next frame.
    input.begin_frame();
    platform::update_input(input, platform::MouseButtonReleased{MouseButton::Right});
    EXPECT_FALSE(input.mouse_buttons.pressed(MouseButton::Right));
    EXPECT_TRUE(input.mouse_buttons.just_released(MouseButton::Right));
}

TEST(InputState, LosingFocusReleasesWhatIsHeld) {
    InputState input;
    platform::update_input(input, platform::KeyPressed{KeyCode::Up});
    platform::update_input(input, platform::MouseButtonPressed{MouseButton::Left});
    input.begin_frame();
    // A key let go while another window has the focus may send no release here, so losing focus
    // has to act as the release. It sets just_released too, so code waiting for that edge still
    // sees it.
    platform::update_input(input, platform::WindowFocusChanged{false});
    EXPECT_FALSE(input.keys.pressed(KeyCode::Up));
    EXPECT_TRUE(input.keys.just_released(KeyCode::Up));
    EXPECT_FALSE(input.mouse_buttons.pressed(MouseButton::Left));
}

}  // namespace
