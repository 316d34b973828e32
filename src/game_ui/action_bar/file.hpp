#pragma once
// The text of a character's action-bar file: its exact writer and its strict
// reader. Bytes in, slots or the reason they are ignored out; no file access
// and no engine library, so the reader can be fuzzed on its own.
//
// Written form (two-space indentation, no line feed at the end):
//   {"version": 1, "slots": {"<n>": {"action": {"spell": {"id": 12, "aim": "target"}},
//                                    "hotkey": "Ctrl+F1"}, ...}}
// with slots in ascending numeric order, "action" only for a slot with an
// action, "aim" always (null for none), "hotkey" only for a slot with a key.
#include "src/game_ui/action_bar/state.hpp"
#include "src/game_ui/versioned_file.hpp"

#include "src/player/hotkey.hpp"

#include "engine/error/expected.hpp"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace game_ui::action_bar::file {

// A slot's hotkey: the key bindings' own type, so a label written by the
// one is read back by the other.
using player::keyboard::Hotkey;

// One slot of the file: an action, a hotkey, both, or (only when read from a
// hand-edited file) neither.
struct ActionSlot {
    std::optional<SlotAction> action;
    std::optional<Hotkey> hotkey;
    friend bool operator==(const ActionSlot&, const ActionSlot&) = default;
};

using FileSlots = std::map<std::uint16_t, ActionSlot>;

// A character's file in memory: its version and its slots, ascending.
struct ActionBarFile {
    std::uint32_t version = kFileVersion;
    FileSlots slots;
    friend bool operator==(const ActionBarFile&, const ActionBarFile&) = default;
};

// The text of the file {version 1, `slots`}. Never fails.
std::string action_bar_to_json(const FileSlots& slots);

// Reads a whole file text. Any error anywhere ignores the whole file
// (Malformed, with what is wrong), and so does a readable file of a version
// other than kFileVersion (Version).
engine::Expected<ActionBarFile, VersionedFileError> parse_action_bar(std::string_view text);

}  // namespace game_ui::action_bar::file
