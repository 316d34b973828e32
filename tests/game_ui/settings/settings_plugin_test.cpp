// The settings in a running app: loaded at build, saved only on a real
// change, and the present mode following vsync.
#include "src/game_ui/settings/persistence.hpp"
#include "src/game_ui/settings/plugin.hpp"
#include "src/shared/game_ui/settings.hpp"

#include "engine/app/app.hpp"
#include "engine/window/window.hpp"

#include "tests/support/log_capture.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace {

using game_ui::settings::Settings;
using game_ui::settings::SettingsPlugin;
using game_ui::settings::persistence::settings_to_json;
using game_ui::settings::persistence::WrittenSettings;
using test_support::read_file;
using test_support::write_file;

// Runs the settings plugin inside an app and checks when the settings file is written and when the
// primary window is touched. The fixture points APPDATA at a temporary folder, so a test puts its
// file there first and then calls build(), which loads it. Frames come next: changes are saved and
// vsync reaches the window only while they run. Tests change settings by inserting a whole
// Settings resource, then compare the file's text with settings_to_json.
struct PresentModeWrites {
    int count = 0;
};

class SettingsPluginTest : public ::testing::Test {
protected:
    SettingsPluginTest() : env_("APPDATA", dir_.path().string()) {}

    std::filesystem::path file() const { return dir_ / "Velmoran" / "settings.json"; }

    // Builds the plugin into an app with a primary window and counts the
    // frames in which the window's settings were written.
    void build() {
        app_.insert_resource(engine::window::PrimaryWindow{});
        app_.insert_resource(PresentModeWrites{});
        app_.add_plugin(SettingsPlugin{});
        // Several writes to the window within one frame count as one, because the system runs once
        // a frame and only asks whether the resource changed.
        app_.add_systems(engine::Last, [](engine::ResMut<PresentModeWrites> writes) { ++writes.edit().count; })
            .run_if(engine::resource_changed<engine::window::PrimaryWindow>());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_.update();
    }
    Settings& settings() { return app_.world().resource_mut<Settings>()->edit(); }
    // Replaces the settings as the options window would, marking them changed.
    void change(const Settings& s) { app_.world().insert_resource(s); }
    engine::window::PresentMode present_mode() { return app_.world().resource<engine::window::PrimaryWindow>()->present_mode; }
    int present_mode_writes() { return app_.world().resource<PresentModeWrites>()->count; }

    // Must stay declared before env_: members are built in declaration order, and env_'s
    // initialiser reads this folder's path.
    test_support::TempDir dir_;
    test_support::ScopedEnv env_;
    engine::App app_;
};

TEST_F(SettingsPluginTest, NoFileGivesDefaultsAndWritesNothingUntilAChange) {
    build();
    EXPECT_EQ(settings(), Settings{});
    // Without a file the remembered text is that of the defaults, so settings equal to the
    // defaults count as already stored.
    EXPECT_EQ(app_.world().resource<WrittenSettings>()->text, settings_to_json(Settings{}));
    frames(3);
    EXPECT_FALSE(std::filesystem::exists(file()));

    Settings s;
    s.show_fps = true;
    change(s);
    frames(1);
    EXPECT_EQ(read_file(file()), settings_to_json(s));
    EXPECT_EQ(app_.world().resource<WrittenSettings>()->text, settings_to_json(s));
}

TEST_F(SettingsPluginTest, ToggleBackWithinOneFrameWritesNothing) {
    build();
    frames(1);
    Settings s;
    s.show_names = false;
    change(s);
    // Back to the default before any frame has run: the resource is marked changed, but its value
    // is not, and the mark alone must not cause a write.
    s.show_names = true;
    change(s);
    frames(2);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SettingsPluginTest, OtherVersionIsKeptUntilTheFirstChangeThenReplaced) {
    const std::string old_text = R"({"version": 2, "vsync": true, "extra": 1})";
    write_file(file(), old_text);
    build();
    // The file's vsync is true, yet the defaults apply: nothing is taken from a file with another
    // version number.
    EXPECT_EQ(settings(), Settings{});
    frames(3);
    EXPECT_EQ(read_file(file()), old_text);

    Settings s;
    s.show_speech = false;
    change(s);
    frames(1);
    EXPECT_EQ(read_file(file()), settings_to_json(s));
}

TEST_F(SettingsPluginTest, OutOfRangeIntervalStaysInTheFileUntilAnyChange) {
    const std::string old_text = R"({"version": 1, "key_repeat_ms": 1000, "unknown": true})";
    write_file(file(), old_text);
    build();
    // 1000 is cut to 500 in memory only; loading does not write the corrected value back.
    EXPECT_EQ(settings().key_repeat_ms, 500);
    frames(3);
    EXPECT_EQ(read_file(file()), old_text);

    // Copies the loaded settings rather than the defaults, so the interval is carried into the
    // save.
    Settings s = settings();
    s.show_ping = false;
    change(s);
    frames(1);
    EXPECT_EQ(read_file(file()), settings_to_json(s));  // clamped interval, extra key gone
}

TEST_F(SettingsPluginTest, FailedWriteWarnsOncePerChangeAndIsRetried) {
    // A plain file where the data folder should be: nothing can be written.
    write_file(dir_ / "Velmoran", "in the way");
    build();
    frames(1);
    // Capturing starts after the first frame, so only the two changes below can add warnings.
    test_support::LogCapture log;
    Settings s;
    s.vsync = true;
    change(s);
    // Three frames but a single change, so one warning: a failed save is not attempted again every
    // frame. The second change brings the total to 2.
    frames(3);
    s.show_fps = true;
    change(s);
    frames(1);
    int warnings = 0;
    for (const auto& line : log.lines())
        if (line.find("settings: failed to write " + file().string() + ": ") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(settings(), s);
    // The remembered text moves only after a successful write; otherwise settings that never
    // reached the disk would pass for stored ones.
    EXPECT_EQ(app_.world().resource<WrittenSettings>()->text, settings_to_json(Settings{}));

    std::filesystem::remove(dir_ / "Velmoran");
    // vsync is still true from the failed attempts, so this save differs from the defaults and
    // also brings the earlier unsaved change to the file.
    s.show_fps = false;
    change(s);
    frames(1);
    EXPECT_EQ(read_file(file()), settings_to_json(s));
}

TEST_F(SettingsPluginTest, PresentModeFollowsVsyncFromTheFirstFrame) {
    write_file(file(), R"({"version": 1, "vsync": true})");
    build();
    // Until the first frame the window keeps its start-up mode.
    EXPECT_EQ(present_mode(), engine::window::PresentMode::AutoNoVsync);
    frames(1);
    EXPECT_EQ(present_mode(), engine::window::PresentMode::AutoVsync);
    // Taken after the first frame, so the write that applied the loaded vsync is already in the
    // baseline.
    const int writes = present_mode_writes();

    Settings s = settings();
    s.show_names = false;  // not a graphics change: the window is left alone
    change(s);
    frames(2);
    EXPECT_EQ(present_mode_writes(), writes);

    s.vsync = false;
    change(s);
    frames(1);
    EXPECT_EQ(present_mode(), engine::window::PresentMode::AutoNoVsync);
    EXPECT_EQ(present_mode_writes(), writes + 1);
}

}  // namespace
