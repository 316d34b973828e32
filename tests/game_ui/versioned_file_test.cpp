// The client's two versioned files, the action-bar files and settings.json,
// ignore a file for the same two reasons and word them alike.
#include "src/game_ui/versioned_file.hpp"

#include "src/game_ui/action_bar/file.hpp"
#include "src/game_ui/settings/persistence.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using game_ui::VersionedFileError;
using game_ui::action_bar::file::parse_action_bar;
using game_ui::settings::persistence::parse_settings;

// Each case goes through both parsers, and each result is compared with one expected error, by
// value and by text, so the two readers can't drift apart unnoticed.
TEST(VersionedFileError, BothReadersGiveTheSameTwoReasons) {
    struct Case {
        const char* name;
        std::string bar_text;
        std::string settings_text;
        // Built by the same factories a reader would use, so on its own it can't catch a change of
        // wording; the literal message beside it does.
        VersionedFileError error;  // for both files
        std::string message;
    };
    // The repeated version is 1, the one the client reads, so only the repetition can cause the
    // refusal. 4294967295 is the largest 32-bit unsigned value and must come back unchanged in the
    // message. For the lone brace, column 2 is just past the end of the text.
    const Case cases[] = {
        {"another version", R"({"version": 2, "slots": {}})", R"({"version": 2})", VersionedFileError::version(2),
         "version 2, and this client reads version 1"},
        {"version 0", R"({"version": 0, "slots": {}})", R"({"version": 0})", VersionedFileError::version(0),
         "version 0, and this client reads version 1"},
        {"the largest version", R"({"version": 4294967295, "slots": {}})", R"({"version": 4294967295})",
         VersionedFileError::version(4294967295u), "version 4294967295, and this client reads version 1"},
        {"a repeated version", R"({"version": 1, "version": 1, "slots": {}})", R"({"version": 1, "version": 1})",
         VersionedFileError::malformed("duplicate field `version`"), "malformed: duplicate field `version`"},
        {"no version", R"({"slots": {}})", R"({"vsync": true})",
         VersionedFileError::malformed("missing field `version`"), "malformed: missing field `version`"},
        {"not JSON", "{", "{",
         VersionedFileError::malformed("parse error at line 1, column 2: syntax error while parsing object key - "
                                       "unexpected end of input; expected string literal"),
         "malformed: parse error at line 1, column 2: syntax error while parsing object key - unexpected end of "
         "input; expected string literal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked before either parser runs: a failure here lies in the wording, not in a reader.
        EXPECT_EQ(c.error.message(), c.message);
        const auto bar = parse_action_bar(c.bar_text);
        // Fatal, because the next lines read the error, which a successful parse would not have.
        // It also ends the loop, so later cases don't run.
        ASSERT_FALSE(bar);
        EXPECT_EQ(bar.error(), c.error);
        EXPECT_EQ(bar.error().message(), c.message);
        const auto settings = parse_settings(c.settings_text);
        ASSERT_FALSE(settings);
        EXPECT_EQ(settings.error(), c.error);
        EXPECT_EQ(settings.error().message(), c.message);
    }
}

// A file of another version that does not read either is malformed: the
// version is looked at only once the whole file has been read.
TEST(VersionedFileError, AnUnreadableFileOfAnotherVersionIsMalformed) {
    // Two faults at once: version 2 and an array for the slots. Were the version checked first,
    // the message would be "version 2, and this client reads version 1".
    const auto bar = parse_action_bar(R"({"version": 2, "slots": []})");
    ASSERT_FALSE(bar);
    EXPECT_EQ(bar.error().message(), "malformed: invalid type: an array, expected a map of slot numbers");
    // The number 1 is not accepted as true.
    const auto settings = parse_settings(R"({"version": 2, "vsync": 1})");
    ASSERT_FALSE(settings);
    EXPECT_EQ(settings.error().message(), "malformed: invalid value integer `1` for `vsync`, expected a boolean");
}

}  // namespace
