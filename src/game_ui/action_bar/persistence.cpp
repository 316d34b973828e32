/*
 * Moves a character's action bar between its file, the ActionBar resource and Keybinds. Loading
 * binds the hotkeys, drops items missing from the catalogue and keeps the file's content as text
 * in WrittenActionBar; saving renders the current state and writes only when it differs from that
 * text. Since hotkeys live in Keybinds, saving first joins them with the bar's actions. Spells are
 * checked separately by prune_unknown_spells, which has to wait for the spell list.
 */
#include "src/game_ui/action_bar/persistence.hpp"

#include "src/config/files.hpp"

#include "src/logging/target.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace game_ui::action_bar::persistence {

namespace {

auto logger() { return logging::target<"game_ui::action_bar::persistence">(); }

// Appends to the whole name and does not replace the extension: "7.json" with ".bad" becomes
// "7.json.bad".
std::filesystem::path with_suffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path out = path;
    out += suffix;
    return out;
}

}  // namespace

std::filesystem::path action_bar_path(std::uint32_t character) {
    return config::data_dir() / "actionbars" / fmt::format("{}.json", character);
}

LoadedFile read_action_bar_file(const std::filesystem::path& path) {
    const config::FileRead read = config::read_whole_file(path, kMaxFileBytes);
    // Set by the cases that leave the switch with break, and by those alone; the code after it
    // deals with a file that exists but is ignored.
    VersionedFileError ignored;
    switch (read.status) {
        case config::FileRead::Status::NotFound:
            return {};
        case config::FileRead::Status::Failed:
            logger()->warn("action bar: cannot read {}: {}", path.string(), read.error);
            return {};
        case config::FileRead::Status::TooLarge:
            ignored = VersionedFileError::malformed(fmt::format("the file is larger than {} bytes", kMaxFileBytes));
            break;
        case config::FileRead::Status::Read: {
            auto parsed = file::parse_action_bar(read.bytes);
            if (parsed) return {std::move(parsed->slots), std::nullopt};
            ignored = parsed.error();
            break;
        }
    }
    logger()->warn("action bar: ignoring {}: {}", path.string(), ignored.message());
    // An ignored "7.json" of version 2 is to be kept as "7.json.v2", one ignored for any other
    // reason as "7.json.bad".
    const std::string suffix = ignored.kind() == VersionedFileError::Kind::Version
                                   ? fmt::format(".v{}", ignored.version_read())
                                   : std::string(".bad");
    // Only plans the rename. The file stays where it is until write_action_bar_text has a
    // differing text to write.
    return {{}, SetAside{path, with_suffix(path, suffix)}};
}

void write_action_bar_text(const std::filesystem::path& path, const std::string& text,
                           std::optional<std::string>& written, std::optional<SetAside>& set_aside) {
    // An empty `written` equals no text, so the write then goes ahead.
    if (written == text) return;
    if (set_aside) {
        std::error_code ec;
        // Has to come before the write, which would otherwise replace the ignored file at the same
        // path.
        std::filesystem::rename(set_aside->from, set_aside->to, ec);
        // A source that no longer exists leaves nothing to keep, so saving goes on. After any
        // other error `set_aside` stays set, and the next call tries the rename again before it
        // writes.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            logger()->warn("action bar: cannot keep {} as {}: {}; not saving over it", set_aside->from.string(),
                           set_aside->to.string(), ec.message());
            return;
        }
        if (!ec) logger()->info("action bar: kept the ignored {} as {}", set_aside->from.string(), set_aside->to.string());
        // Forgotten once handled, or the next save would move away the file written below.
        set_aside.reset();
    }
    if (std::error_code ec = config::write_atomically(path, text)) {
        logger()->warn("action bar: failed to write {}: {}", path.string(), ec.message());
        return;
    }
    // Updated only after a successful write, so a failed one is tried again on the next call.
    written = text;
}

// Splits the records: known items and all spells go into `slots`, and the numbers of unknown items
// into `cleared_items` so that the caller can also remove their keys. A record with only a hotkey
// adds nothing.
BarFromFile bar_from_file(const file::FileSlots& records, const core::items::ItemConfigs& items) {
    BarFromFile out;
    for (const auto& [number, record] : records) {
        if (!record.action) continue;
        const auto* item = std::get_if<ItemAction>(&*record.action);
        if (item && !items.get(item->item_id))
            out.cleared_items.push_back(number);
        else
            out.slots.emplace(number, *record.action);
    }
    return out;
}

std::vector<std::uint16_t> clear_unknown_spells(BarSlots& slots, std::span<const network::messages::SpellInfo> spells) {
    std::vector<std::uint16_t> cleared;
    for (auto it = slots.begin(); it != slots.end();) {
        const auto* spell = std::get_if<SpellAction>(&it->second);
        // Items count as known here, since only spells are checked against the list.
        const bool known = !spell || std::any_of(spells.begin(), spells.end(), [&](const auto& info) {
            return info.id.value == spell->id;
        });
        if (known) {
            ++it;
            continue;
        }
        // The number is copied before erase destroys the entry. erase returns the following
        // element, so the loop advances itself only for entries it keeps.
        cleared.push_back(it->first);
        it = slots.erase(it);
    }
    return cleared;
}

// operator[] creates a missing record, so a slot with an action and a key ends up as one record
// and a slot with just a key still gets its own. If a slot has several keys, the last in `hotkeys`
// is kept.
file::FileSlots file_slots_of(const BarSlots& slots, std::span<const SlotHotkey> hotkeys) {
    file::FileSlots records;
    for (const auto& [number, action] : slots) records[number].action = action;
    for (const auto& [number, hotkey] : hotkeys) records[number].hotkey = hotkey;
    return records;
}

std::vector<SlotHotkey> slot_hotkeys(const player::keyboard::Keybinds& binds) {
    std::vector<SlotHotkey> out;
    for (const auto& [hotkey, action] : binds.entries())
        if (const auto* slot = std::get_if<player::keyboard::ActionSlot>(&action)) out.emplace_back(slot->slot, hotkey);
    // Makes the result independent of the order in which entries() yields the binds, so the saved
    // text does not vary with it.
    std::sort(out.begin(), out.end());
    return out;
}

void write_action_bar(const ActionBar& bar, const player::keyboard::Keybinds& binds, WrittenActionBar& written,
                      const core::session::ActiveCharacter* character) {
    if (!character) return;
    const std::vector<SlotHotkey> hotkeys = slot_hotkeys(binds);
    const std::string text = file::action_bar_to_json(file_slots_of(bar.slots, hotkeys));
    write_action_bar_text(action_bar_path(character->id), text, written.text, written.set_aside);
}

void load_action_bar(engine::OptRes<core::session::ActiveCharacter> character,
                     engine::OptRes<core::items::ItemConfigs> items, engine::ResMut<player::keyboard::Keybinds> binds,
                     engine::Commands commands) {
    // Stays empty without a character, and the rest still runs: the old slot keys are removed and
    // an empty bar is inserted.
    LoadedFile loaded;
    if (character) loaded = read_action_bar_file(action_bar_path(character->id));
    // Rendered from the parsed slots, not copied from the file, so different spacing alone causes
    // no save. It is taken before the drops below, so a dropped key or item makes the next save
    // differ and reach the file.
    commands.insert_resource(
        WrittenActionBar{file::action_bar_to_json(loaded.slots), std::move(loaded.set_aside)});

    player::keyboard::Keybinds& keys = binds.edit();
    // Clears the slot keys of the bar loaded before, which would otherwise mix with the new ones.
    keys.remove_action_slots();
    for (const auto& [number, record] : loaded.slots) {
        if (!record.hotkey || keys.bind_action_slot(number, *record.hotkey)) continue;
        logger()->info("action bar: dropped {} from slot {}, a built-in key holds it",
                       player::keyboard::format_hotkey(*record.hotkey), number);
    }
    const core::items::ItemConfigs none;
    BarFromFile bar = bar_from_file(loaded.slots, items ? *items : none);
    // bar_from_file already left these slots out of the bar, so only their keys remain to be
    // removed.
    for (std::uint16_t number : bar.cleared_items) {
        keys.remove_action_slots(number);
        logger()->info("action bar: cleared slot {}, its item is not in the catalogue", number);
    }
    commands.insert_resource(ActionBar{std::move(bar.slots), false});
}

void save_action_bar(engine::Res<ActionBar> bar, engine::Res<player::keyboard::Keybinds> binds,
                     engine::OptRes<core::session::ActiveCharacter> character,
                     engine::ResMut<WrittenActionBar> written) {
    // Only the copy changes here, which no system watches: leave it unmarked.
    write_action_bar(*bar, *binds, written.bypass_change_detection(), character.get());
}

void prune_unknown_spells(engine::ResMut<ActionBar> bar, engine::ResMut<player::keyboard::Keybinds> binds,
                          engine::OptRes<core::spells::SpellBook> book) {
    // Returning while the spell list is absent leaves the flag unset, so a later run tries again.
    if (bar->spells_pruned || !book || !book->spells) return;
    // The flag alone is not a change of the bar's content.
    bar.bypass_change_detection().spells_pruned = true;
    // Works on a copy, so that edit() marks the bar as changed only when a spell is really
    // dropped.
    BarSlots slots = bar->slots;
    const std::vector<std::uint16_t> cleared = clear_unknown_spells(slots, *book->spells);
    if (cleared.empty()) return;
    bar.edit().slots = std::move(slots);
    for (std::uint16_t number : cleared) {
        binds.edit().remove_action_slots(number);
        logger()->info("action bar: cleared slot {}, its spell is not in the spell list", number);
    }
}

}  // namespace game_ui::action_bar::persistence
