#include "src/game_ui/action_bar/persistence.hpp"

#include "src/config/files.hpp"

#include "engine/log/log.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace game_ui::action_bar::persistence {

namespace {

auto logger() { return engine::log::target(kLogTarget); }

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
    file::ParsedActionBar parsed;
    switch (read.status) {
        case config::FileRead::Status::NotFound:
            return {};
        case config::FileRead::Status::Failed:
            logger()->warn("action bar: cannot read {}: {}", path.string(), read.error);
            return {};
        case config::FileRead::Status::TooLarge:
            parsed = {std::nullopt, file::IgnoredBecause::Malformed, 0,
                      fmt::format("malformed: the file is larger than {} bytes", kMaxFileBytes)};
            break;
        case config::FileRead::Status::Read:
            parsed = file::parse_action_bar(read.bytes);
            break;
    }
    if (parsed.slots) return {std::move(*parsed.slots), std::nullopt};
    logger()->warn("action bar: ignoring {}: {}", path.string(), parsed.reason);
    const std::string suffix =
        parsed.ignored == file::IgnoredBecause::Version ? fmt::format(".v{}", parsed.version) : std::string(".bad");
    return {{}, SetAside{path, with_suffix(path, suffix)}};
}

void write_action_bar_text(const std::filesystem::path& path, const std::string& text,
                           std::optional<std::string>& written, std::optional<SetAside>& set_aside) {
    if (written == text) return;
    if (set_aside) {
        std::error_code ec;
        std::filesystem::rename(set_aside->from, set_aside->to, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            logger()->warn("action bar: cannot keep {} as {}: {}; not saving over it", set_aside->from.string(),
                           set_aside->to.string(), ec.message());
            return;
        }
        if (!ec) logger()->info("action bar: kept the ignored {} as {}", set_aside->from.string(), set_aside->to.string());
        set_aside.reset();
    }
    if (std::error_code ec = config::write_atomically(path, text)) {
        logger()->warn("action bar: failed to write {}: {}", path.string(), ec.message());
        return;
    }
    written = text;
}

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
        const bool known = !spell || std::any_of(spells.begin(), spells.end(), [&](const auto& info) {
            return info.id.value == spell->id;
        });
        if (known) {
            ++it;
            continue;
        }
        cleared.push_back(it->first);
        it = slots.erase(it);
    }
    return cleared;
}

file::FileSlots file_slots_of(const BarSlots& slots, std::span<const SlotHotkey> hotkeys) {
    file::FileSlots records;
    for (const auto& [number, action] : slots) records[number].action = action;
    for (const auto& [number, hotkey] : hotkeys) records[number].hotkey = hotkey;
    return records;
}

}  // namespace game_ui::action_bar::persistence
