// Feeds arbitrary bytes to the action-bar file reader, the whole file as
// loading reads it. It gives slots or a reason, never both; the reason says
// whether the file is malformed or of another version; and the text the
// client would write for the slots it gave reads back as the same slots.
#include "src/game_ui/action_bar/file.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace file = game_ui::action_bar::file;
    using fuzz::check;
    fuzz::quiet_logs();

    const auto parsed = file::parse_action_bar(fuzz::text_of(data, size));
    if (!parsed) {
        const game_ui::VersionedFileError& error = parsed.error();
        if (error.kind() == game_ui::VersionedFileError::Kind::Version) {
            check(error.version_read() != game_ui::kFileVersion && error.message().starts_with("version "));
        } else {
            check(error.message().starts_with("malformed: "));
        }
        return 0;
    }
    check(parsed->version == game_ui::kFileVersion);
    for (const auto& [number, slot] : parsed->slots)
        if (slot.hotkey) check(player::keyboard::key_name(slot.hotkey->key).has_value());
    const std::string text = file::action_bar_to_json(parsed->slots);
    const auto written = file::parse_action_bar(text);
    check(written && written->slots == parsed->slots);
    check(file::action_bar_to_json(written->slots) == text);
    return 0;
}
