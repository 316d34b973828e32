#pragma once
// Hotkeys and the names of the keys that can be bound. Only 69 keys have a
// name (F1–F12, 0–9, A–Z, Num0–Num9, Ins, Del, Home, End, PgUp, PgDn, the
// arrows and Enter); only they can be bound. A hotkey's label
// ("Ctrl+Shift+Alt+F1", in that order) is also its form in the action-bar
// file, so the one table below serves the keyboard, the bar's cells and the
// file's reader and writer. No engine library is needed: the file's reader
// is fuzzed on its own.
#include "engine/input/key_code.hpp"

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace player::keyboard {

using engine::input::KeyCode;

// A key with the modifiers held; equal when the key and all three flags are.
struct Hotkey {
    KeyCode key = KeyCode::Unknown;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    friend auto operator<=>(const Hotkey&, const Hotkey&) = default;
};

// The display name of a key that can be bound, or none.
std::optional<std::string_view> key_name(KeyCode key);
// "Ctrl+", "Shift+", "Alt+" as held, in this order, then the key's name, or
// "?" for a key without one.
std::string format_hotkey(const Hotkey& hotkey);
// The hotkey a label names: the last "+"-separated piece exactly a key name,
// every other piece exactly "Ctrl", "Shift" or "Alt", in any order and
// number (so "Alt+Ctrl+F1" reads as Ctrl+Alt+F1). None for anything else.
std::optional<Hotkey> parse_hotkey(std::string_view label);

}  // namespace player::keyboard
