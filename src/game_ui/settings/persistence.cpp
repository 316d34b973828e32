/*
 * Converts the settings to and from JSON text and moves that text to and from disk. Loading goes
 * from bytes through a UTF-8 check, read_file and the version check to a clamped Settings, and any
 * failure on the way yields the defaults, so callers never see an error. Saving builds the text
 * anew and compares it with WrittenSettings, which is updated only after a successful write.
 */
#include "src/game_ui/settings/persistence.hpp"

#include "src/config/files.hpp"
#include "src/config/utf8.hpp"
#include "src/game_ui/json_object.hpp"
#include "src/logging/target.hpp"

#include "engine/json/reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace game_ui::settings::persistence {

namespace {

auto logger() { return logging::target<"game_ui::settings::persistence">(); }

using engine::json::Value;
using Kind = Value::Kind;

// The reader's name for the shape it expects, used in its error texts.
constexpr std::string_view kShape = "struct SettingsFile";

// The file as written: its version and the settings it gives, the missing
// ones at their defaults.
struct SettingsFile {
    std::uint32_t version = 0;
    Settings settings;
};

// Maps a key to the boolean it sets, or null for any other key, which take then skips. A new
// boolean setting needs a line here and one in settings_to_json, or it will not survive a restart.
bool* bool_field(Settings& settings, std::string_view key) {
    if (key == "show_fps") return &settings.show_fps;
    if (key == "show_ping") return &settings.show_ping;
    if (key == "vsync") return &settings.vsync;
    if (key == "show_names") return &settings.show_names;
    if (key == "show_health_bars") return &settings.show_health_bars;
    if (key == "show_damage_numbers") return &settings.show_damage_numbers;
    if (key == "show_speech") return &settings.show_speech;
    return nullptr;
}

// Takes the value of the top-level entry `key` into `settings` or `version`;
// false when it is of the wrong kind. Unknown keys, with whatever value, are
// skipped.
bool take(Settings& settings, std::optional<std::uint32_t>& version, std::string_view key, const Value& value) {
    if (key == "version") {
        if (!value.is(Kind::Unsigned) || value.unsigned_number > 0xFFFFFFFFu) return false;
        version = static_cast<std::uint32_t>(value.unsigned_number);
    } else if (key == "key_repeat_ms") {
        // The range is checked before the narrowing cast; 70000 would otherwise wrap to 4464 and
        // pass for a valid value.
        if (!value.is(Kind::Unsigned) || value.unsigned_number > 0xFFFF) return false;
        settings.key_repeat_ms = static_cast<std::uint16_t>(value.unsigned_number);
    } else if (bool* field = bool_field(settings, key)) {
        if (!value.is(Kind::Boolean)) return false;
        *field = value.boolean;
    }
    return true;
}

// Called only for a key that take has rejected. Unknown keys are never rejected, so whatever
// reaches the last line is one of the boolean settings.
std::string_view expected(std::string_view key) {
    if (key == "version") return "an unsigned 32-bit integer";
    if (key == "key_repeat_ms") return "an integer from 0 to 65535";
    return "a boolean";
}

// The top-level object entry by entry, in text order: a repeated key, a
// setting of the wrong kind and a version that is not an unsigned 32-bit
// integer are errors, the first one written is the one reported.
engine::Expected<SettingsFile> read_file(std::string_view text) {
    const engine::Expected<Value> document = engine::json::read(text);
    if (!document) return engine::Error{document.error()};
    const Value& root = *document;
    if (!root.is(Kind::Object))
        return engine::Error{fmt::format("invalid type: {}, expected {}", describe_value(root, false), kShape)};
    // The index of a repeated entry, if there is one. It is acted on inside the loop and not here,
    // so that an invalid value written earlier in the text is reported first.
    const std::optional<std::size_t> repeated = engine::json::repeated_member(root);
    SettingsFile file;
    std::optional<std::uint32_t> version;
    for (std::size_t m = 0; m < root.items.size(); ++m) {
        const std::string& key = root.names[m];
        // An empty optional equals no index, so without a repeat this never holds.
        if (m == repeated) return engine::Error{fmt::format("duplicate field `{}`", key)};
        const Value& value = root.items[m];
        if (!take(file.settings, version, key, value))
            return engine::Error{fmt::format("invalid value {} for `{}`, expected {}", describe_value(value, false),
                                             key, expected(key))};
    }
    // Known only after the whole object has been read, so a bad setting is reported ahead of a
    // missing version.
    if (!version) return engine::Error{"missing field `version`"};
    file.version = *version;
    return file;
}

}  // namespace

// The order of these calls fixes the file's text. save_settings compares whole texts, so changing
// the order or the format makes an unchanged set of values count as different.
std::string settings_to_json(const Settings& s) {
    std::string text;
    PrettyJsonObject object(text);
    serialize_version_field(object);
    object.field("show_fps", s.show_fps);
    object.field("show_ping", s.show_ping);
    object.field("vsync", s.vsync);
    object.field("show_names", s.show_names);
    object.field("show_health_bars", s.show_health_bars);
    object.field("show_damage_numbers", s.show_damage_numbers);
    object.field("show_speech", s.show_speech);
    object.field("key_repeat_ms", std::uint64_t{s.key_repeat_ms});
    object.finish();
    return text;
}

engine::Expected<Settings, VersionedFileError> parse_settings(std::string_view text) {
    // read_file has already checked every known setting by the time the version is judged, so a
    // file of another version with a setting of the wrong kind fails on that setting.
    auto file = accept_version(read_file(text));
    if (!file) return engine::Unexpected{file.error()};
    Settings settings = file->settings;
    // Out-of-range delays are corrected rather than refused: 20 becomes 50 and 900 becomes 500.
    // Only values above 65535 make the file invalid, in take.
    settings.key_repeat_ms = std::clamp(settings.key_repeat_ms, kMinKeyRepeatMs, kMaxKeyRepeatMs);
    return settings;
}

Settings load_settings(const std::filesystem::path& path) {
    config::FileRead read = config::read_whole_file(path);
    switch (read.status) {
        // A missing file is the normal first start, hence no warning.
        case config::FileRead::Status::NotFound:
            return Settings{};
        case config::FileRead::Status::Failed:
        case config::FileRead::Status::TooLarge:
            logger()->warn("settings: cannot read {}: {}", path.string(), read.error);
            return Settings{};
        case config::FileRead::Status::Read:
            break;
    }
    const std::string& text = read.bytes;
    // Checked before parsing, so the JSON reader is given only valid UTF-8.
    if (!config::is_valid_utf8(text)) {
        logger()->warn("settings: cannot read {}: {}", path.string(), "the file is not valid UTF-8");
        return Settings{};
    }
    auto parsed = parse_settings(text);
    if (!parsed) {
        logger()->warn("settings: ignoring {}: {}", path.string(), parsed.error().message());
        return Settings{};
    }
    return *parsed;
}

std::filesystem::path settings_path() { return config::data_dir() / kFileName; }

void save_settings(engine::Res<Settings> settings, engine::ResMut<WrittenSettings> written) {
    std::string text = settings_to_json(*settings);
    // Compares texts, not change flags: a setting switched and switched back before a save causes
    // no write. An empty optional equals no text, so with nothing recorded the file is written.
    if (written->text == text) return;
    const auto path = settings_path();
    // A set error code means failure. Returning before the text is recorded leaves the old one in
    // place, so the next call sees a difference and tries again.
    if (std::error_code ec = config::write_atomically(path, text)) {
        logger()->warn("settings: failed to write {}: {}", path.string(), ec.message());
        return;
    }
    written.edit().text = std::move(text);
}

}  // namespace game_ui::settings::persistence
