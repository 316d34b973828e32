// Each character's action-bar file on disk: its place, loading with its
// fallbacks, keeping ignored files aside, and writing only changed text.
#include "src/game_ui/action_bar/persistence.hpp"

#include "tests/support/log_capture.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::input::KeyCode;
using game_ui::action_bar::Aim;
using game_ui::action_bar::ItemAction;
using game_ui::action_bar::SpellAction;
using game_ui::action_bar::file::action_bar_to_json;
using game_ui::action_bar::file::Hotkey;
using game_ui::action_bar::file::FileSlots;
using namespace game_ui::action_bar::persistence;
using test_support::read_file;
using test_support::write_file;

// The log target of the persistence code, used to tell its lines from others in the same capture.
constexpr std::string_view kTarget = "velmoran_client::game_ui::action_bar::persistence";

// Gives the captured lines that contain kTarget, in their order. The tests count these, so an
// unrelated log line cannot upset an expected count of one or none.
std::vector<std::string> records(const test_support::LogCapture& log) {
    std::vector<std::string> out;
    for (const std::string& line : log.lines())
        if (line.find(kTarget) != std::string::npos) out.push_back(line);
    return out;
}

// Points APPDATA at a temporary folder for each test, so that action_bar_path() leads there and
// not to the real settings of whoever runs the tests.
class ActionBarFiles : public ::testing::Test {
protected:
    // Must stay above env_: members are built in order of declaration, and env_ reads this
    // folder's path. They are destroyed in reverse, so env_ ends while the folder object still
    // exists.
    test_support::TempDir dir_;
    test_support::ScopedEnv env_{"APPDATA", dir_.path().string()};
};

// Checks the paths over the whole range of a 32-bit id, from 0 to 4294967295, and then that two
// characters' bars do not mix on disk.
TEST_F(ActionBarFiles, EachCharacterHasItsOwnFileNamedByItsId) {
    const auto folder = dir_ / "Velmoran" / "actionbars";
    EXPECT_EQ(action_bar_path(1234), folder / "1234.json");
    EXPECT_EQ(action_bar_path(0), folder / "0.json");
    EXPECT_EQ(action_bar_path(4294967295u), folder / "4294967295.json");

    const FileSlots aldric = {{0, {SpellAction{12, Aim::Target}, Hotkey{KeyCode::F1}}}};
    const FileSlots mira = {{3, {ItemAction{120, std::nullopt}, std::nullopt}}, {9, {std::nullopt, Hotkey{KeyCode::Z, false, true}}}};
    for (const auto& [id, slots] : {std::pair{7u, aldric}, std::pair{8u, mira}}) {
        // An empty copy means that no text is known to be on disk, so the write takes place. With
        // no SetAside there is no old file to move first. After a successful write the copy holds
        // the new text.
        std::optional<std::string> written;
        std::optional<SetAside> none;
        write_action_bar_text(action_bar_path(id), action_bar_to_json(slots), written, none);
        EXPECT_EQ(written, action_bar_to_json(slots));
    }
    EXPECT_EQ(read_action_bar_file(action_bar_path(7)).slots, aldric);
    EXPECT_EQ(read_action_bar_file(action_bar_path(8)).slots, mira);
}

// The comparison with the written copy comes before any work on disk: not even the folder is
// created. The file is missing here although the copy says otherwise, which proves that the copy
// alone decides.
TEST_F(ActionBarFiles, TextEqualToTheWrittenCopyDoesNotTouchTheDisk) {
    const auto path = action_bar_path(5);
    const std::string text = action_bar_to_json({{1, {std::nullopt, Hotkey{KeyCode::F2}}}});
    std::optional<std::string> written = text;
    std::optional<SetAside> none;
    write_action_bar_text(path, text, written, none);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

// Follows an ignored file through its three stages: reading it gives an empty bar and one warning,
// saving an unchanged bar leaves it alone, and the first real change moves it to a name of its own
// before the new text takes its place.
TEST_F(ActionBarFiles, AnIgnoredFileIsKeptAsideBeforeTheFirstSaveReplacesIt) {
    struct Case {
        const char* name;
        std::string content;
        const char* warning;  // part of the warning line
        const char* aside;    // suffix of the kept copy
    };
    // The suffix tells the reason: ".bad" for text that cannot be read, ".v2" for a file of
    // version 2. In the size row the padding alone is kMaxFileBytes long, so the JSON around it
    // takes the file over the limit.
    const Case cases[] = {
        {"malformed", "{\"version\": 1, \"slots\": {\"0\": {\"hotkey\": \"ctrl+F1\"}}}", "malformed: not a hotkey", ".bad"},
        {"newer version", "{\"version\": 2, \"slots\": {}}", "version 2, and this client reads version 1", ".v2"},
        {"not UTF-8", "{\"version\": 1, \"slots\": {}, \"\xFF\": 0}", "malformed: the file is not valid UTF-8", ".bad"},
        {"over the size limit", "{\"version\": 1, \"slots\": {}, \"pad\": \"" + std::string(kMaxFileBytes, ' ') + "\"}",
         "malformed: the file is larger than", ".bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = action_bar_path(42);
        write_file(path, c.content);
        // Created anew for each row, after the file is written, so the count below covers this one
        // read.
        test_support::LogCapture log;
        LoadedFile loaded = read_action_bar_file(path);
        EXPECT_TRUE(loaded.slots.empty());
        const auto lines = records(log);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("warning"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("action bar: ignoring " + path.string() + ": " + c.warning), std::string::npos)
            << lines[0];
        // Needed before the writes below: it is this value that tells write_action_bar_text to
        // move the old file, and where to.
        ASSERT_TRUE(loaded.set_aside);

        // An empty bar's text equals the copy taken at entry: nothing moves.
        std::optional<std::string> written = action_bar_to_json({});
        write_action_bar_text(path, action_bar_to_json({}), written, loaded.set_aside);
        EXPECT_EQ(read_file(path), c.content);

        // One hotkey is enough to make the text differ from the copy, and this time the write goes
        // through.
        const std::string changed = action_bar_to_json({{0, {std::nullopt, Hotkey{KeyCode::F3}}}});
        write_action_bar_text(path, changed, written, loaded.set_aside);
        EXPECT_EQ(read_file(path), changed);
        // += on a path appends the characters without a separator, so 42.json becomes 42.json.bad
        // beside the original, not a file inside a folder.
        auto kept = path;
        kept += c.aside;
        EXPECT_EQ(read_file(kept), c.content);
        // Reset once the old file is moved. If it stayed set, the next save would move the file
        // just written and put it over the kept copy.
        EXPECT_FALSE(loaded.set_aside);
        // All rows share one path and three of them the ".bad" name, so a copy left behind could
        // be mistaken for the next row's.
        std::filesystem::remove(kept);
    }
}

// Separates two cases that both end in an empty bar: a missing file is normal for a new character
// and logs nothing, while one that exists but cannot be read gives a warning. Neither has content
// to keep, so set_aside stays empty.
TEST_F(ActionBarFiles, MissingAndUnreadableFilesGiveAnEmptyBar) {
    test_support::LogCapture log;
    const LoadedFile missing = read_action_bar_file(action_bar_path(1));
    EXPECT_TRUE(missing.slots.empty());
    EXPECT_FALSE(missing.set_aside);
    EXPECT_TRUE(records(log).empty());

    // A folder with the file's name exists but cannot be read as a file, which brings about a read
    // error without changing permissions.
    const auto folder_in_the_way = action_bar_path(2);
    std::filesystem::create_directories(folder_in_the_way);
    const LoadedFile unreadable = read_action_bar_file(folder_in_the_way);
    EXPECT_TRUE(unreadable.slots.empty());
    EXPECT_FALSE(unreadable.set_aside);
    const auto lines = records(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("action bar: cannot read " + folder_in_the_way.string()), std::string::npos) << lines[0];
}

// A failure must leave the state as it was, so that the same text is not taken for already saved
// at the next attempt.
TEST_F(ActionBarFiles, AFailedWriteIsTriedAgainAtTheNextSave) {
    const auto path = action_bar_path(3);
    // A plain file takes the place of the actionbars folder, so the folder cannot be created and
    // the write has to fail.
    write_file(path.parent_path(), "a file where the folder should be");
    const std::string text = action_bar_to_json({{4, {SpellAction{7, std::nullopt}, std::nullopt}}});
    std::optional<std::string> written;
    std::optional<SetAside> none;
    test_support::LogCapture log;
    write_action_bar_text(path, text, written, none);
    // Still empty after the failure. Had it been set to the text, the second call below would find
    // both equal and return without writing.
    EXPECT_FALSE(written);
    const auto lines = records(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("action bar: failed to write " + path.string()), std::string::npos) << lines[0];

    std::filesystem::remove(path.parent_path());
    write_action_bar_text(path, text, written, none);
    EXPECT_EQ(written, text);
    EXPECT_EQ(read_file(path), text);
}

// The old file must not be lost: when it cannot be moved, the new text is not written either, and
// the player's change waits for a later save.
TEST_F(ActionBarFiles, NothingIsSavedOverAFileThatCouldNotBeKeptAside) {
    const auto path = action_bar_path(9);
    const std::string broken = "{\"version\": 1";
    write_file(path, broken);
    LoadedFile loaded = read_action_bar_file(path);
    ASSERT_TRUE(loaded.set_aside);
    // Makes the move fail, since a file cannot be renamed over a folder that has something in it.
    write_file(loaded.set_aside->to / "occupied", "x");  // a non-empty folder holds the name

    std::optional<std::string> written = action_bar_to_json({});
    const std::string changed = action_bar_to_json({{0, {std::nullopt, Hotkey{KeyCode::F4}}}});
    write_action_bar_text(path, changed, written, loaded.set_aside);
    EXPECT_EQ(read_file(path), broken);
    // Both values are unchanged after the failed move, so the next save tries the move and the
    // write again from the start.
    EXPECT_TRUE(loaded.set_aside);
    EXPECT_EQ(written, action_bar_to_json({}));

    std::filesystem::remove_all(loaded.set_aside->to);
    write_action_bar_text(path, changed, written, loaded.set_aside);
    EXPECT_EQ(read_file(path), changed);
    EXPECT_EQ(read_file(path.string() + ".bad"), broken);
}

}  // namespace

namespace {

using network::messages::SpellId;
using network::messages::SpellInfo;

// Builds a catalogue whose configs have only their id set, which is enough for code that asks
// whether an item exists. A repeated id keeps its first config, as emplace does not replace an
// entry.
core::items::ItemConfigs catalogue_of(std::initializer_list<std::uint16_t> ids) {
    std::unordered_map<std::uint16_t, core::items::SharedItemConfig> table;
    for (std::uint16_t id : ids) {
        auto config = std::make_shared<core::items::ItemConfig>();
        config->id = id;
        table.emplace(id, std::move(config));
    }
    return core::items::ItemConfigs(std::move(table));
}

// Loading checks items at once, because the catalogue is at hand; spells pass unchecked, as their
// list is tested separately below.
TEST(ActionBarRepairs, LoadingKeepsActionsWhoseItemTheCatalogueHas) {
    const FileSlots records = {
        {0, {SpellAction{12, Aim::Target}, std::nullopt}},
        {1, {ItemAction{120, std::nullopt}, Hotkey{KeyCode::F1}}},
        {2, {ItemAction{999, Aim::Crosshair}, Hotkey{KeyCode::F2}}},
        {3, {std::nullopt, Hotkey{KeyCode::F3}}},
        {4, {}},
        {9, {ItemAction{121, Aim::Yourself}, std::nullopt}},
    };
    struct Case {
        const char* name;
        core::items::ItemConfigs items;
        BarSlots slots;
        std::vector<std::uint16_t> cleared;
    };
    // The cleared list names slots, not items: 2 is the slot that held item 999. Slots 3 and 4
    // appear in neither list, since they had no action to keep or to clear. With an empty
    // catalogue slots 1, 2 and 9 lose their items, while the spell in slot 0 stays.
    const Case cases[] = {
        {"catalogue with both items but 999", catalogue_of({120, 121}),
         {{0, SpellAction{12, Aim::Target}}, {1, ItemAction{120, std::nullopt}}, {9, ItemAction{121, Aim::Yourself}}},
         {2}},
        {"empty catalogue", catalogue_of({}), {{0, SpellAction{12, Aim::Target}}}, {1, 2, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BarFromFile bar = bar_from_file(records, c.items);
        EXPECT_EQ(bar.slots, c.slots);
        EXPECT_EQ(bar.cleared_items, c.cleared);
    }
}

TEST(ActionBarRepairs, SpellsMissingFromTheListAreCleared) {
    // Spell 2 and item 2 are both on the bar, so code that compared bare numbers without the kind
    // of action would clear slot 3 by mistake.
    const BarSlots bar = {
        {0, SpellAction{1, std::nullopt}},
        {2, SpellAction{2, Aim::Target}},
        {3, ItemAction{2, std::nullopt}},
        {10, SpellAction{3, std::nullopt}},
    };
    const auto spell = [](std::uint16_t id) {
        SpellInfo info;
        info.id = SpellId(id);
        return info;
    };
    struct Case {
        const char* name;
        std::vector<SpellInfo> spells;
        std::vector<std::uint16_t> cleared;
    };
    // The order of the list does not matter, and a spell that is on no slot, like 7, has no
    // effect.
    const Case cases[] = {
        {"all known", {spell(3), spell(1), spell(2)}, {}},
        {"spell of slot 2 missing", {spell(1), spell(3), spell(7)}, {2}},
        {"empty list", {}, {0, 2, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, because clear_unknown_spells removes entries from the map it
        // is given.
        BarSlots slots = bar;
        EXPECT_EQ(clear_unknown_spells(slots, c.spells), c.cleared);
        for (std::uint16_t n : c.cleared) EXPECT_FALSE(slots.contains(n));
        // Shows that nothing was lost unreported: the bar has 4 slots, so with an empty list 1
        // stays and 3 are cleared.
        EXPECT_EQ(slots.size() + c.cleared.size(), bar.size());
        EXPECT_TRUE(slots.contains(3));  // items are not the spell list's business
    }
}

// A slot gets a record if it has an action, a hotkey or both: 0 comes from both inputs, 3 from the
// bar alone and 7 from the keys alone.
TEST(ActionBarRepairs, FileRecordsJoinActionsAndHotkeysPerSlot) {
    const BarSlots bar = {{0, SpellAction{12, Aim::Target}}, {3, ItemAction{120, std::nullopt}}};
    const std::vector<SlotHotkey> keys = {{0, Hotkey{KeyCode::F1}}, {7, Hotkey{KeyCode::Digit7, true}}};
    const FileSlots expected = {
        {0, {SpellAction{12, Aim::Target}, Hotkey{KeyCode::F1}}},
        {3, {ItemAction{120, std::nullopt}, std::nullopt}},
        {7, {std::nullopt, Hotkey{KeyCode::Digit7, true}}},
    };
    const FileSlots records = file_slots_of(bar, keys);
    EXPECT_EQ(records, expected);
    // Saved and loaded again, the bar is the same.
    const auto loaded = game_ui::action_bar::file::parse_action_bar(action_bar_to_json(records));
    ASSERT_TRUE(loaded);
    // The catalogue must hold item 120, or loading would clear slot 3 and the bars would differ.
    EXPECT_EQ(bar_from_file(loaded->slots, catalogue_of({120})).slots, bar);
}

}  // namespace
