// Keys: names and labels, the binding table with action-bar slots, and key
// repetition as timelines of frames (press, hold, release, modifiers, a
// focused text field).
#include "src/player/keyboard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using engine::input::KeyCode;
using network::messages::Direction;
using network::messages::WalkDirection;
using namespace player::keyboard;
using namespace std::chrono_literals;

// The loop walks the enum by value from 0 to NumpadEnter, so a key numbered above NumpadEnter
// would escape the count.
TEST(KeyNames, SixtyNineNamedKeysAndNothingElse) {
    int named = 0;
    for (int k = 0; k <= static_cast<int>(KeyCode::NumpadEnter); ++k)
        if (key_name(static_cast<KeyCode>(k))) ++named;
    EXPECT_EQ(named, 69);

    // An empty optional marks a key without a name. Enter has one while NumpadEnter does not, so
    // the two keys can't stand in for each other here.
    const std::vector<std::pair<KeyCode, std::optional<std::string_view>>> cases{
        {KeyCode::F1, "F1"},        {KeyCode::F12, "F12"},     {KeyCode::Digit0, "0"},   {KeyCode::Digit9, "9"},
        {KeyCode::A, "A"},          {KeyCode::Z, "Z"},         {KeyCode::Numpad0, "Num0"}, {KeyCode::Numpad9, "Num9"},
        {KeyCode::Insert, "Ins"},   {KeyCode::Delete, "Del"},  {KeyCode::PageUp, "PgUp"}, {KeyCode::PageDown, "PgDn"},
        {KeyCode::Up, "Up"},        {KeyCode::Left, "Left"},   {KeyCode::Enter, "Enter"}, {KeyCode::NumpadEnter, std::nullopt},
        {KeyCode::Escape, std::nullopt}, {KeyCode::Space, std::nullopt}, {KeyCode::ShiftLeft, std::nullopt},
        {KeyCode::NumpadAdd, std::nullopt}, {KeyCode::Unknown, std::nullopt},
    };
    for (auto [key, name] : cases) EXPECT_EQ(key_name(key), name) << static_cast<int>(key);
}

// Hotkey lists its modifiers as Ctrl, Shift, Alt, and labels follow that order. Alt goes down
// first below, yet the text starts with Ctrl.
TEST(Hotkeys, ModifiersFromEitherSideAndLabelsInFixedOrder) {
    Keys keys;
    keys.press(KeyCode::AltRight);
    keys.press(KeyCode::ControlLeft);
    const auto hotkey = hotkey_from_input(KeyCode::F1, keys);
    ASSERT_TRUE(hotkey.has_value());
    EXPECT_EQ(*hotkey, (Hotkey{KeyCode::F1, true, false, true}));
    EXPECT_EQ(format_hotkey(*hotkey), "Ctrl+Alt+F1");
    EXPECT_EQ(format_hotkey({KeyCode::W, false, true, false}), "Shift+W");
    // Formatting still works for a key without a name and prints a question mark in its place.
    EXPECT_EQ(format_hotkey({KeyCode::Space, true, true, true}), "Ctrl+Shift+Alt+?");
    // Building a hotkey from input is stricter than formatting one: Escape has no name, so the
    // result is empty even with modifiers held.
    EXPECT_FALSE(hotkey_from_input(KeyCode::Escape, keys).has_value());
}

// Modifiers must match exactly. W walks and Shift+W turns, but Ctrl+W finds nothing instead of
// falling back to the plain W entry.
TEST(Keybinds, DefaultTableWalksTurnsAndChats) {
    const Keybinds binds = default_keybinds();
    EXPECT_EQ(binds.entries().size(), 17u);
    const Hotkey shift_w{KeyCode::W, false, true, false};
    const std::vector<std::pair<Hotkey, std::optional<KeyAction>>> cases{
        {{KeyCode::W}, Walk{WalkDirection::North}},
        {{KeyCode::Up}, Walk{WalkDirection::North}},
        {{KeyCode::C}, Walk{WalkDirection::SouthEast}},
        {{KeyCode::Q}, Walk{WalkDirection::NorthWest}},
        {shift_w, Turn{Direction::North}},
        {{KeyCode::A, false, true, false}, Turn{Direction::West}},
        {{KeyCode::Up, false, true, false}, std::nullopt},
        {{KeyCode::Q, false, true, false}, std::nullopt},
        {{KeyCode::Enter}, Chat{}},
        {{KeyCode::W, true, false, false}, std::nullopt},
    };
    for (const auto& [hotkey, action] : cases) EXPECT_EQ(binds.action_for(hotkey), action) << format_hotkey(hotkey);
}

// Binding keeps two rules: a hotkey serves one slot, and a slot holds one hotkey. Taking either
// elsewhere drops the old pairing.
TEST(Keybinds, ASlotHasOneHotkeyAndReservedHotkeysAreRefused) {
    Keybinds binds = default_keybinds();
    const Hotkey f1{KeyCode::F1};
    const Hotkey f2{KeyCode::F2};
    EXPECT_TRUE(binds.bind_action_slot(3, f1));
    EXPECT_TRUE(binds.bind_action_slot(5, f1)) << "F1 moves from slot 3 to slot 5";
    EXPECT_EQ(binds.action_for(f1), KeyAction{ActionSlot{5}});
    EXPECT_TRUE(binds.bind_action_slot(5, f2)) << "slot 5 takes F2 and lets F1 go";
    EXPECT_FALSE(binds.action_for(f1).has_value());
    // F1 is free again after slot 5 took F2, so the table now holds slot 3 with F1 and slot 5 with
    // F2, which the removals below rely on.
    EXPECT_TRUE(binds.bind_action_slot(3, f1));

    // The copy shows that a refused binding changes nothing: slot 5 must still have F2 after both
    // attempts.
    const Keybinds before = binds;
    EXPECT_FALSE(binds.bind_action_slot(5, {KeyCode::A}));
    EXPECT_FALSE(binds.bind_action_slot(5, {KeyCode::Enter}));
    EXPECT_EQ(binds.entries(), before.entries());

    // With a number, removal touches that slot alone, so slot 5 survives; without one, it clears
    // the slots and leaves the default entries.
    binds.remove_action_slots(3);
    EXPECT_FALSE(binds.action_for(f1).has_value());
    EXPECT_EQ(binds.action_for(f2), KeyAction{ActionSlot{5}});
    binds.remove_action_slots();
    EXPECT_EQ(binds.entries(), default_keybinds().entries());
}

// One frame of a timeline: the keys that go down and up before it, how long
// it lasts, whether input is blocked, and the key expected to act.
struct Frame {
    // Lists changes, not the keys held: a key stays down in later frames until it appears in up.
    std::vector<KeyCode> down;
    std::vector<KeyCode> up;
    std::chrono::milliseconds delta;
    std::optional<KeyCode> acts;
    bool blocked = false;
};

// Keys and repeat state live across the whole timeline, with a repeat interval of 200 ms.
void play(const std::string& name, const std::vector<Frame>& frames) {
    game_ui::settings::Settings settings;
    settings.key_repeat_ms = 200;
    KeyRepeatState repeat = fresh_repeat_state(settings);
    Keys keys;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        // Drops the previous frame's press and release marks but not the held keys; otherwise a
        // held W could not repeat in a later frame with an empty down list.
        keys.clear();
        for (KeyCode k : f.down) keys.press(k);
        for (KeyCode k : f.up) keys.release(k);
        // key_due advances the repeat state, so it must run once per frame, after the key changes.
        EXPECT_EQ(key_due(repeat, keys, f.delta, f.blocked), f.acts) << name << ", frame " << i;
    }
}

TEST(KeyRepeat, Timelines) {
    using K = KeyCode;
    // After the press, 100 + 100 ms completes the first interval and 150 + 50 ms the second.
    play("a press acts at once, again one interval later, then every interval",
         {{{K::W}, {}, 16ms, K::W}, {{}, {}, 100ms, {}}, {{}, {}, 100ms, K::W}, {{}, {}, 150ms, {}},
          {{}, {}, 50ms, K::W}});
    // 700 ms spans three intervals of 200 ms but yields one action, and the missed ones aren't
    // made up in the next frame.
    play("a long frame acts at most once",
         {{{K::W}, {}, 16ms, K::W}, {{}, {}, 700ms, K::W}, {{}, {}, 16ms, {}}});
    // W is still down at the end, yet 400 ms pass without an action because only a new press
    // starts a repetition.
    play("a second key takes over; releasing it does not bring the first back",
         {{{K::W}, {}, 16ms, K::W}, {{K::D}, {}, 16ms, K::D}, {{}, {}, 200ms, K::D}, {{}, {K::D}, 16ms, {}},
          {{}, {}, 400ms, {}}});
    // The Shift press doesn't restart the interval: the 100 ms of its own frame and the next 100
    // ms add up to 200.
    play("a modifier neither acts nor stops the repetition",
         {{{K::W}, {}, 16ms, K::W}, {{K::ShiftLeft}, {}, 100ms, {}}, {{}, {}, 100ms, K::W}});
    play("an unnamed key ends the held key's repetition",
         {{{K::W}, {}, 16ms, K::W}, {{K::Space}, {}, 16ms, K::Space}, {{}, {K::Space}, 400ms, {}}});
    play("releasing the key ends it; a new press acts at once",
         {{{K::W}, {}, 16ms, K::W}, {{}, {K::W}, 16ms, {}}, {{K::W}, {}, 16ms, K::W}});
    // Blocked frames swallow the due W and the press of A alike. Neither acts later, although both
    // keys are still down when input is free again.
    play("typing forgets the held key, which must be pressed again",
         {{{K::W}, {}, 16ms, K::W}, {{}, {}, 300ms, {}, true}, {{}, {}, 300ms, {}}, {{K::A}, {}, 16ms, {}, true},
          {{}, {}, 300ms, {}}});
}

// A setting of 0 is raised to 1 ms, while 350 passes through unchanged.
TEST(KeyRepeat, TheIntervalFollowsTheSettingsAndNeverReachesZero) {
    game_ui::settings::Settings settings;
    settings.key_repeat_ms = 0;
    EXPECT_EQ(fresh_repeat_state(settings).timer.duration(), engine::Seconds(1ms));
    settings.key_repeat_ms = 350;
    EXPECT_EQ(fresh_repeat_state(settings).timer.duration(), engine::Seconds(350ms));
}

}  // namespace
