/*
 * Converts hotkeys to labels such as "Ctrl+Shift+F5" and back. key_name is the single source of
 * key names: formatting calls it directly, and parsing searches the key codes for the one whose
 * name matches. A key named there therefore works in both directions, as long as its code lies
 * within the range that parsing scans.
 */
#include "src/player/hotkey.hpp"

#include <array>

namespace player::keyboard {

namespace {

constexpr std::array<std::string_view, 26> kLetters{"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                    "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                    "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::array<std::string_view, 10> kDigits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::array<std::string_view, 10> kNumpad{"Num0", "Num1", "Num2", "Num3", "Num4",
                                                   "Num5", "Num6", "Num7", "Num8", "Num9"};
constexpr std::array<std::string_view, 12> kFunction{"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                     "F7", "F8", "F9", "F10", "F11", "F12"};

// The name of `key` when it lies in the run [first, first + names.size()).
template <std::size_t N>
std::optional<std::string_view> in_run(KeyCode key, KeyCode first, const std::array<std::string_view, N>& names) {
    // Relies on the key codes of a run being consecutive and in the table's order: F3 lies 2 past
    // F1 and gives names[2], "F3". A key before the run gives a negative index, which is why the
    // subtraction is done in signed ints.
    const int i = static_cast<int>(key) - static_cast<int>(first);
    if (i < 0 || i >= static_cast<int>(N)) return std::nullopt;
    return names[static_cast<std::size_t>(i)];
}

}  // namespace

std::optional<std::string_view> key_name(KeyCode key) {
    if (auto n = in_run(key, KeyCode::A, kLetters)) return n;
    if (auto n = in_run(key, KeyCode::Digit0, kDigits)) return n;
    if (auto n = in_run(key, KeyCode::F1, kFunction)) return n;
    if (auto n = in_run(key, KeyCode::Numpad0, kNumpad)) return n;
    switch (key) {
        case KeyCode::Insert: return "Ins";
        case KeyCode::Delete: return "Del";
        case KeyCode::Home: return "Home";
        case KeyCode::End: return "End";
        case KeyCode::PageUp: return "PgUp";
        case KeyCode::PageDown: return "PgDn";
        case KeyCode::Up: return "Up";
        case KeyCode::Down: return "Down";
        case KeyCode::Left: return "Left";
        case KeyCode::Right: return "Right";
        case KeyCode::Enter: return "Enter";
        default: return std::nullopt;
    }
}

std::string format_hotkey(const Hotkey& hotkey) {
    std::string label;
    if (hotkey.ctrl) label += "Ctrl+";
    if (hotkey.shift) label += "Shift+";
    if (hotkey.alt) label += "Alt+";
    // A key without a name shows as "?", a label that parse_hotkey does not accept.
    label += key_name(hotkey.key).value_or("?");
    return label;
}

// "Ctrl+Shift+F5" splits at its last plus into the key "F5" and the modifiers "Ctrl+Shift+".
// Modifiers may come in any order or repeat, but spelling and case must match exactly. An empty
// key, as in "Ctrl+", matches no name and gives nullopt.
std::optional<Hotkey> parse_hotkey(std::string_view label) {
    Hotkey hotkey;
    const std::size_t last_plus = label.rfind('+');
    const std::string_view key = last_plus == std::string_view::npos ? label : label.substr(last_plus + 1);
    // The trailing plus is kept so that each piece ends in one. Without it, find would return npos
    // for the last piece, and `plus + 1` would wrap to 0 and remove nothing.
    std::string_view modifiers =
        last_plus == std::string_view::npos ? std::string_view{} : label.substr(0, last_plus + 1);
    while (!modifiers.empty()) {
        const std::size_t plus = modifiers.find('+');
        const std::string_view piece = modifiers.substr(0, plus);
        if (piece == "Ctrl")
            hotkey.ctrl = true;
        else if (piece == "Shift")
            hotkey.shift = true;
        else if (piece == "Alt")
            hotkey.alt = true;
        else
            return std::nullopt;
        modifiers.remove_prefix(plus + 1);
    }
    constexpr auto kLast = static_cast<std::size_t>(KeyCode::NumpadEnter);
    for (std::size_t code = 0; code <= kLast; ++code) {
        const auto candidate = static_cast<KeyCode>(code);
        // An unnamed code gives nullopt, which never equals the text. The names are all distinct,
        // so the first match is the only one.
        if (key_name(candidate) == key) {
            hotkey.key = candidate;
            return hotkey;
        }
    }
    return std::nullopt;
}

}  // namespace player::keyboard
