#pragma once
// settings.json in the data folder: reading it with its fallbacks, and
// rewriting it only when the settings' text really changed.
#include "src/game_ui/versioned_file.hpp"
#include "src/shared/game_ui/settings.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/error/expected.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace game_ui::settings::persistence {

inline constexpr std::string_view kFileName = "settings.json";

// The text of the settings as last loaded or last written; none only before
// the plugin is built.
struct WrittenSettings {
    std::optional<std::string> text;
};

// The file text of `settings`: version first, then the eight settings in
// declaration order, two-space indentation, no line feed at the end.
std::string settings_to_json(const Settings& settings);

// The settings a file text stands for, or why it is ignored: Malformed when
// it is not a settings object, Version when it is one of another version.
// key_repeat_ms comes back clamped to 50..500.
engine::Expected<Settings, VersionedFileError> parse_settings(std::string_view text);

// The settings stored at `path`, or the defaults when the file is missing
// (silently) or unusable (with a warning naming the path and the reason).
Settings load_settings(const std::filesystem::path& path);

// data_dir()/settings.json.
std::filesystem::path settings_path();

// Writes the current settings when their text differs from the last one
// written; a failed write is logged and retried at the next change.
void save_settings(engine::Res<Settings> settings, engine::ResMut<WrittenSettings> written);

}  // namespace game_ui::settings::persistence
