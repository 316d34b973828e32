#pragma once
// Each character's action-bar file in the data folder: where it lives,
// reading it with its fallbacks, and replacing it only when its text changed.
// A file that is ignored at entry is moved aside before the first save would
// overwrite it, so a damaged or newer file is never lost.
#include "src/shared/core/item_config.hpp"
#include "src/shared/core/session.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/game_ui/action_bar/file.hpp"
#include "src/game_ui/action_bar/state.hpp"
#include "src/network/messages/value_types.hpp"
#include "src/player/keyboard.hpp"

#include "engine/ecs/ecs.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace game_ui::action_bar::persistence {

// A bar file is a few kilobytes; anything over this is not one.
inline constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;

// An ignored file and the name it is kept under once a save would replace it.
struct SetAside {
    std::filesystem::path from;
    std::filesystem::path to;
};

// The text of the active character's file as last written, or as it would be
// written for the slots read at entry; none outside the game.
struct WrittenActionBar {
    std::optional<std::string> text;
    // The ignored file of this session, moved aside by the first save.
    std::optional<SetAside> set_aside;
};

// The file of the character with the numeric id `character`:
// data_dir()/actionbars/<id>.json. Only digits come from the id.
std::filesystem::path action_bar_path(std::uint32_t character);

struct LoadedFile {
    file::FileSlots slots;  // empty unless the file was read and accepted
    // Set when the file was ignored: <id>.json.bad for a malformed (or
    // oversized) file, <id>.json.v<N> for one of version N.
    std::optional<SetAside> set_aside;
};

// Reads the file at `path`. A missing file gives no slots, silently; an
// unreadable one a warning, a rejected one a warning with the reason.
LoadedFile read_action_bar_file(const std::filesystem::path& path);

// Writes `text` to `path` unless `written` already holds it. A pending
// set-aside is done first; if it fails, nothing is written (and it stays
// pending). After a failed write `written` keeps its old value, so the next
// change or the save at the end of the session tries again.
void write_action_bar_text(const std::filesystem::path& path, const std::string& text,
                           std::optional<std::string>& written, std::optional<SetAside>& set_aside);

using BarSlots = std::map<std::uint16_t, SlotAction>;

// What loading keeps of a file's records: the slots with an action, less the
// item slots whose item the catalogue lacks (an empty catalogue lacks every
// item). Those are listed, ascending, so their keys can be unbound too.
struct BarFromFile {
    BarSlots slots;
    std::vector<std::uint16_t> cleared_items;
};
BarFromFile bar_from_file(const file::FileSlots& records, const core::items::ItemConfigs& items);

// Removes the spell slots whose spell is not in `spells` (an empty list
// knows no spell); returns their numbers, ascending.
std::vector<std::uint16_t> clear_unknown_spells(BarSlots& slots, std::span<const network::messages::SpellInfo> spells);

// A slot's hotkey as the key bindings hold it.
using SlotHotkey = std::pair<std::uint16_t, file::Hotkey>;

// The file's records for a bar and its slots' hotkeys: one record per slot
// with an action, a hotkey or both.
file::FileSlots file_slots_of(const BarSlots& slots, std::span<const SlotHotkey> hotkeys);

// The hotkeys of the action slots in `binds`, one per slot, ascending.
std::vector<SlotHotkey> slot_hotkeys(const player::keyboard::Keybinds& binds);

// The save step: with a character active, the file's text for the bar and
// its slot keys, written when it differs from the written copy.
void write_action_bar(const ActionBar& bar, const player::keyboard::Keybinds& binds, WrittenActionBar& written,
                      const core::session::ActiveCharacter* character);

// On entering the game: reads the active character's file, binds its slot
// keys (dropping those a built-in binding holds), clears item slots the
// catalogue lacks, and inserts ActionBar and WrittenActionBar.
void load_action_bar(engine::OptRes<core::session::ActiveCharacter> character,
                     engine::OptRes<core::items::ItemConfigs> items, engine::ResMut<player::keyboard::Keybinds> binds,
                     engine::Commands commands);

// Last of the bar's chain, when ActionBar or Keybinds changed.
void save_action_bar(engine::Res<ActionBar> bar, engine::Res<player::keyboard::Keybinds> binds,
                     engine::OptRes<core::session::ActiveCharacter> character,
                     engine::ResMut<WrittenActionBar> written);

// First of the bar's chain: once per entry into the game, with the first
// spell list, clears the spell slots (and their keys) the list lacks.
void prune_unknown_spells(engine::ResMut<ActionBar> bar, engine::ResMut<player::keyboard::Keybinds> binds,
                          engine::OptRes<core::spells::SpellBook> book);

}  // namespace game_ui::action_bar::persistence
