// Feeds arbitrary bytes to the settings.json reader as loading does: only
// text that is valid UTF-8 reaches the parser. It gives settings or a reason,
// never both; a reason says whether the file is malformed or of another
// version; settings have their key repeat within its bounds, and the text the
// client would write for them reads back as the same settings.
#include "src/config/utf8.hpp"
#include "src/game_ui/settings/persistence.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace settings = game_ui::settings;
    namespace persistence = game_ui::settings::persistence;
    using fuzz::check;
    fuzz::quiet_logs();
    const std::string_view text = fuzz::text_of(data, size);
    if (!config::is_valid_utf8(text)) return 0;

    const auto parsed = persistence::parse_settings(text);
    if (!parsed) {
        const std::string reason = parsed.error().message();
        check(reason.starts_with("malformed: ") || reason.starts_with("version "));
        return 0;
    }
    const settings::Settings& s = *parsed;
    check(s.key_repeat_ms >= settings::kMinKeyRepeatMs && s.key_repeat_ms <= settings::kMaxKeyRepeatMs);
    const auto written = persistence::parse_settings(persistence::settings_to_json(s));
    check(written && *written == s);
    return 0;
}
