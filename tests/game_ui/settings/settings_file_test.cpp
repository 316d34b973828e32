// settings.json: the exact text written, the reading rules, and when the
// file is (not) rewritten.
#include "src/game_ui/settings/persistence.hpp"
#include "src/shared/game_ui/settings.hpp"

#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using game_ui::settings::Settings;
using game_ui::settings::persistence::load_settings;
using game_ui::settings::persistence::parse_settings;
using game_ui::settings::persistence::settings_to_json;
using test_support::LogCapture;
using test_support::TempDir;
using test_support::write_file;

// The log target of the persistence module, used both to pick out its records and to build the
// expected lines.
constexpr const char* kTarget = "velmoran_client::game_ui::settings::persistence";

// Layout counts as much as content here: an indent of two spaces, a fixed order of keys with the
// version first, and no newline after the closing brace.
const char* const kDefaultText =
    "{\n"
    "  \"version\": 1,\n"
    "  \"show_fps\": false,\n"
    "  \"show_ping\": true,\n"
    "  \"vsync\": false,\n"
    "  \"show_names\": true,\n"
    "  \"show_health_bars\": true,\n"
    "  \"show_damage_numbers\": true,\n"
    "  \"show_speech\": true,\n"
    "  \"key_repeat_ms\": 200\n"
    "}";

// Differs from the defaults in every field, so a field that is not written or not read back shows
// up in the round trip. A new setting has to be flipped here too. The interval of 50 is the lowest
// the reader keeps unchanged.
Settings all_flipped() {
    Settings s;
    s.show_fps = true;
    s.show_ping = false;
    s.vsync = true;
    s.show_names = false;
    s.show_health_bars = false;
    s.show_damage_numbers = false;
    s.show_speech = false;
    s.key_repeat_ms = 50;
    return s;
}

TEST(SettingsText, WriterProducesTheExactFileText) {
    struct Case {
        const char* name;
        Settings settings;
        std::string text;
    };
    Settings max_repeat;
    // The largest value the field can hold. The writer puts it out as it is; bringing an interval
    // into range is left to the reader, which turns the same 65535 into 500.
    max_repeat.key_repeat_ms = 65535;
    const std::vector<Case> cases = {
        {"defaults", Settings{}, kDefaultText},
        {"every value flipped", all_flipped(),
         "{\n  \"version\": 1,\n  \"show_fps\": true,\n  \"show_ping\": false,\n  \"vsync\": true,\n"
         "  \"show_names\": false,\n  \"show_health_bars\": false,\n  \"show_damage_numbers\": false,\n"
         "  \"show_speech\": false,\n  \"key_repeat_ms\": 50\n}"},
        {"largest interval", max_repeat,
         "{\n  \"version\": 1,\n  \"show_fps\": false,\n  \"show_ping\": true,\n  \"vsync\": false,\n"
         "  \"show_names\": true,\n  \"show_health_bars\": true,\n  \"show_damage_numbers\": true,\n"
         "  \"show_speech\": true,\n  \"key_repeat_ms\": 65535\n}"},
    };
    for (const auto& c : cases) EXPECT_EQ(settings_to_json(c.settings), c.text) << c.name;
}

TEST(SettingsText, WrittenTextReadsBackAsTheSameSettings) {
    // Both intervals, 200 and 50, lie within the reader's range; one outside it would come back
    // changed and the comparison would fail.
    for (const Settings& s : {Settings{}, all_flipped()}) {
        auto parsed = parse_settings(settings_to_json(s));
        ASSERT_TRUE(parsed) << parsed.error().message();
        EXPECT_EQ(*parsed, s);
    }
}

TEST(SettingsText, ReaderAcceptsValidFiles) {
    // The first two stand for the limits the reader clamps to: 10 and 0 become 50, while 1000 and
    // 65535 become 500. An interval inside the range, such as 321, is kept exactly and not moved
    // to one of the slider's steps.
    Settings fast;
    fast.key_repeat_ms = 50;
    Settings slow;
    slow.key_repeat_ms = 500;
    Settings vsync;
    vsync.vsync = true;
    Settings exact;
    exact.key_repeat_ms = 321;
    struct Case {
        const char* text;
        Settings expected;
    };
    // Only the version is required; absent settings keep their defaults and keys may come in any
    // order. Unknown keys are skipped with whatever they hold, so the repeated version inside
    // "extra" does not count as a duplicate, nor does its 7 replace the outer 1.
    const std::vector<Case> cases = {
        {R"({"version": 1})", Settings{}},
        {" \n\t{\"version\":1}\r\n ", Settings{}},
        {R"({"vsync": true, "version": 1})", vsync},
        {R"({"version": 1, "key_repeat_ms": 321})", exact},
        {R"({"version": 1, "key_repeat_ms": 1000})", slow},
        {R"({"version": 1, "key_repeat_ms": 65535})", slow},
        {R"({"version": 1, "key_repeat_ms": 10})", fast},
        {R"({"version": 1, "key_repeat_ms": 0})", fast},
        {R"({"version": 1, "theme": "dark", "extra": {"vsync": "x", "list": [1, {"a": null}]}, "extra2": 2.5})",
         Settings{}},
        {R"({"version": 1, "extra": {"version": 7, "version": 8}})", Settings{}},
    };
    for (const auto& c : cases) {
        auto parsed = parse_settings(c.text);
        ASSERT_TRUE(parsed) << c.text << " -> " << parsed.error().message();
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(SettingsText, ReaderRefusesInvalidFiles) {
    struct Case {
        const char* text;
        const char* reason;  // the start of the reason
    };
    // Two kinds of refusal. A version must fit 32 unsigned bits: 4294967295 is well formed but the
    // wrong version, while 4294967296 is malformed. In the same way an interval of 70000 exceeds
    // 16 bits and is refused, though 65535 is accepted and clamped. 200.0 is refused because it is
    // not written as an integer, and a repeated key is refused even when both values agree.
    const std::vector<Case> cases = {
        {"", "malformed: "},
        {"   ", "malformed: "},
        {R"({"version": 1} x)", "malformed: "},
        {R"({"version": 1}{})", "malformed: "},
        {R"({"version": 1,})", "malformed: "},
        {R"([{"version": 1}])", "malformed: invalid type: an array, expected struct SettingsFile"},
        {"1", "malformed: invalid type: integer `1`, expected struct SettingsFile"},
        {"{}", "malformed: missing field `version`"},
        {R"({"show_fps": true})", "malformed: missing field `version`"},
        {R"({"version": 1, "vsync": true, "vsync": false})", "malformed: duplicate field `vsync`"},
        {R"({"version": 1, "version": 1})", "malformed: duplicate field `version`"},
        {R"({"version": 1, "show_fps": "yes"})", "malformed: invalid value a string for `show_fps`, expected a boolean"},
        {R"({"version": 1, "show_ping": 1})", "malformed: invalid value integer `1` for `show_ping`"},
        {R"({"version": 1, "vsync": null})", "malformed: invalid value null for `vsync`"},
        {R"({"version": 1, "show_speech": {}})", "malformed: invalid value an object for `show_speech`"},
        {R"({"version": 1, "key_repeat_ms": 70000})", "malformed: invalid value integer `70000` for `key_repeat_ms`"},
        {R"({"version": 1, "key_repeat_ms": -5})", "malformed: invalid value integer `-5` for `key_repeat_ms`"},
        {R"({"version": 1, "key_repeat_ms": 200.0})", "malformed: invalid value number `200.0` for `key_repeat_ms`"},
        {R"({"version": 1, "key_repeat_ms": true})", "malformed: invalid value boolean `true` for `key_repeat_ms`"},
        {R"({"version": -1})", "malformed: invalid value integer `-1` for `version`"},
        {R"({"version": 4294967296})", "malformed: invalid value integer `4294967296` for `version`"},
        {R"({"version": 1.0})", "malformed: invalid value number `1.0` for `version`"},
        {R"({"version": "1"})", "malformed: invalid value a string for `version`"},
        {R"({"version": 2})", "version 2, and this client reads version 1"},
        {R"({"version": 0, "vsync": true})", "version 0, and this client reads version 1"},
        {R"({"version": 4294967295})", "version 4294967295, and this client reads version 1"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_settings(c.text);
        EXPECT_FALSE(parsed) << c.text;
        // Compares the beginning only, so a case can leave open the detail that follows
        // "malformed: ".
        EXPECT_TRUE(parsed.error().message().starts_with(c.reason)) << c.text << " -> " << parsed.error().message();
    }
}

// The records of the persistence module only.
std::vector<std::string> settings_records(const LogCapture& log) {
    // Other modules may log while the capture runs, and their lines must not upset the exact
    // counts below.
    std::vector<std::string> out;
    for (const auto& line : log.lines())
        if (line.find(kTarget) != std::string::npos) out.push_back(line);
    return out;
}

TEST(SettingsLoad, MissingFileGivesDefaultsSilently) {
    TempDir dir;
    LogCapture log;
    EXPECT_EQ(load_settings(dir / "settings.json"), Settings{});
    // A file that does not exist is an ordinary state and not a fault, so unlike the unusable
    // files in the next test it leaves no record.
    EXPECT_TRUE(settings_records(log).empty());
}

TEST(SettingsLoad, UnusableFilesGiveDefaultsWithOneWarning) {
    struct Case {
        const char* name;
        std::string content;  // empty name of a folder: see below
        bool as_folder;
        std::string message;  // after "warn <target>: "
    };
    // The marker {path} stands for a folder that is not known until the loop creates it. The byte
    // \xff can never occur in UTF-8, so the third case fails before its JSON is looked at; the
    // other-version case shows that its vsync value is not taken over either.
    const std::vector<Case> cases = {
        {"other version", R"({"version": 2, "vsync": true})", false,
         "settings: ignoring {path}: version 2, and this client reads version 1"},
        {"malformed", R"({"version": 1, "vsync": "on"})", false,
         "settings: ignoring {path}: malformed: invalid value a string for `vsync`, expected a boolean"},
        {"not UTF-8", "{\"version\": 1, \"x\": \"\xff\"}", false,
         "settings: cannot read {path}: the file is not valid UTF-8"},
        {"a folder", "", true, "settings: cannot read {path}: Is a directory"},
    };
    // Every case has its own folder, so a file or folder made by one cannot affect the next.
    for (const auto& c : cases) {
        TempDir dir;
        const auto path = dir / "settings.json";
        // A folder at the file's path exists but cannot be read as a file, which separates a
        // failed read, with a warning, from a missing file, without one.
        if (c.as_folder)
            std::filesystem::create_directories(path);
        else
            write_file(path, c.content);
        // The capture starts after the file has been prepared, just ahead of the load whose
        // records are compared.
        LogCapture log;
        EXPECT_EQ(load_settings(path), Settings{}) << c.name;
        std::string expected = c.message;
        // Six is the length of the marker. Every message must contain it, as replace throws when
        // find has found nothing.
        expected.replace(expected.find("{path}"), 6, path.string());
        // Comparing the whole list checks the number of records along with the text: a second
        // warning would fail as surely as a wrong one.
        EXPECT_EQ(settings_records(log), std::vector<std::string>{"warning " + std::string(kTarget) + ": " + expected})
            << c.name;
    }
}

TEST(SettingsLoad, ValidFileIsTakenWithTheIntervalClamped) {
    TempDir dir;
    const auto path = dir / "settings.json";
    // The switch set to true shows that the file was really used, as a fall back to the defaults
    // would leave it false.
    write_file(path, R"({"version": 1, "show_fps": true, "key_repeat_ms": 1000})");
    LogCapture log;
    Settings expected;
    expected.show_fps = true;
    expected.key_repeat_ms = 500;
    EXPECT_EQ(load_settings(path), expected);
    // The interval goes from 1000 to 500 without a record; clamping is not treated as a reason to
    // warn.
    EXPECT_TRUE(settings_records(log).empty());
}

}  // namespace
