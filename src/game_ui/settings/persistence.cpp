#include "src/game_ui/settings/persistence.hpp"

#include "src/config/files.hpp"
#include "src/config/utf8.hpp"
#include "src/game_ui/json_object.hpp"

#include "engine/log/log.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <system_error>

namespace game_ui::settings::persistence {

namespace {

auto logger() { return engine::log::target(kLogTarget); }

// The reader's name for the shape it expects, used in its error texts.
constexpr std::string_view kShape = "struct SettingsFile";

// Reads the top-level object entry by entry. Unknown keys (with whatever
// value, nested or not) are skipped; a repeated key, a setting of the wrong
// kind and a version that is not an unsigned 32-bit integer are errors.
class SettingsReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    Settings settings;
    std::optional<std::uint32_t> version;
    std::string error;

    bool null() override { return scalar("null", [](std::string_view) { return false; }); }
    bool boolean(bool value) override {
        return scalar(value ? "boolean `true`" : "boolean `false`", [&](std::string_view key) {
            if (bool* field = bool_field(key)) {
                *field = value;
                return true;
            }
            return false;
        });
    }
    bool number_integer(number_integer_t value) override {
        return scalar(fmt::format("integer `{}`", value), [](std::string_view) { return false; });
    }
    bool number_unsigned(number_unsigned_t value) override {
        return scalar(fmt::format("integer `{}`", value), [&](std::string_view key) {
            if (key == "key_repeat_ms" && value <= 0xFFFF) {
                settings.key_repeat_ms = static_cast<std::uint16_t>(value);
                return true;
            }
            if (key == "version" && value <= 0xFFFFFFFFu) {
                version = static_cast<std::uint32_t>(value);
                return true;
            }
            return false;
        });
    }
    bool number_float(number_float_t, const string_t& text) override {
        return scalar(fmt::format("number `{}`", text), [](std::string_view) { return false; });
    }
    bool string(string_t&) override {
        return scalar("a string", [](std::string_view) { return false; });
    }
    bool binary(binary_t&) override { return fail("binary data is not JSON"); }

    bool start_object(std::size_t) override { return open("an object", true); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open("an array", false); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        if (depth_ != 1) return true;
        if (!keys_.insert(key).second) return fail(fmt::format("duplicate field `{}`", key));
        key_ = key;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        if (error.empty()) {
            // Drop the library's "[json.exception...] " tag; keep the description.
            std::string_view what = ex.what();
            if (auto end = what.find("] "); what.starts_with("[") && end != std::string_view::npos)
                what.remove_prefix(end + 2);
            error = std::string(what);
        }
        return false;
    }

private:
    bool* bool_field(std::string_view key) {
        if (key == "show_fps") return &settings.show_fps;
        if (key == "show_ping") return &settings.show_ping;
        if (key == "vsync") return &settings.vsync;
        if (key == "show_names") return &settings.show_names;
        if (key == "show_health_bars") return &settings.show_health_bars;
        if (key == "show_damage_numbers") return &settings.show_damage_numbers;
        if (key == "show_speech") return &settings.show_speech;
        return nullptr;
    }
    bool known(std::string_view key) { return key == "version" || key == "key_repeat_ms" || bool_field(key); }

    std::string expected(std::string_view key) {
        if (key == "version") return "an unsigned 32-bit integer";
        if (key == "key_repeat_ms") return "an integer from 0 to 65535";
        return "a boolean";
    }
    bool wrong_kind(std::string_view found) {
        return fail(fmt::format("invalid value {} for `{}`, expected {}", found, key_, expected(key_)));
    }

    // A value that is not an object or array: the whole document (an error),
    // a top-level entry (applied when its key is known), or nested (skipped).
    template <class Apply>
    bool scalar(std::string_view found, Apply apply) {
        if (depth_ == 0) return fail(fmt::format("invalid type: {}, expected {}", found, kShape));
        if (depth_ > 1 || !known(key_)) return true;
        return apply(key_) ? true : wrong_kind(found);
    }
    bool open(std::string_view found, bool object) {
        if (depth_ == 0 && !object) return fail(fmt::format("invalid type: {}, expected {}", found, kShape));
        if (depth_ == 1 && known(key_)) return wrong_kind(found);
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    int depth_ = 0;
    std::string key_;
    std::set<std::string, std::less<>> keys_;
};

}  // namespace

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

ParsedSettings parse_settings(std::string_view text) {
    SettingsReader reader;
    const bool ok = nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true, false);
    if (!ok || !reader.error.empty())
        return {std::nullopt, fmt::format("malformed: {}", reader.error.empty() ? "invalid JSON" : reader.error)};
    if (!reader.version) return {std::nullopt, "malformed: missing field `version`"};
    if (*reader.version != kFileVersion)
        return {std::nullopt, fmt::format("version {}, and this client reads version {}", *reader.version, kFileVersion)};
    Settings settings = reader.settings;
    settings.key_repeat_ms = std::clamp(settings.key_repeat_ms, kMinKeyRepeatMs, kMaxKeyRepeatMs);
    return {settings, {}};
}

Settings load_settings(const std::filesystem::path& path) {
    config::FileRead read = config::read_whole_file(path);
    switch (read.status) {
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
    if (!config::is_valid_utf8(text)) {
        logger()->warn("settings: cannot read {}: {}", path.string(), "the file is not valid UTF-8");
        return Settings{};
    }
    ParsedSettings parsed = parse_settings(text);
    if (!parsed.settings) {
        logger()->warn("settings: ignoring {}: {}", path.string(), parsed.reason);
        return Settings{};
    }
    return *parsed.settings;
}

std::filesystem::path settings_path() { return config::data_dir() / kFileName; }

void save_settings(engine::Res<Settings> settings, engine::ResMut<WrittenSettings> written) {
    std::string text = settings_to_json(*settings);
    if (written->text == text) return;
    const auto path = settings_path();
    if (std::error_code ec = config::write_atomically(path, text)) {
        logger()->warn("settings: failed to write {}: {}", path.string(), ec.message());
        return;
    }
    written.edit().text = std::move(text);
}

}  // namespace game_ui::settings::persistence
