// The bar through a session: loaded with its repairs on entering the game,
// pruned once with the first spell list, saved on change only, and saved
// then emptied on leaving.
#include "tests/game_ui/action_bar/bar_app.hpp"

#include "tests/support/log_capture.hpp"

#include <gtest/gtest.h>

namespace action_bar_test {
namespace {

using engine::input::KeyCode;
using game_ui::action_bar::VisibleSlots;
using game_ui::action_bar::file::action_bar_to_json;
using game_ui::action_bar::file::FileSlots;
using game_ui::action_bar::persistence::action_bar_path;
using game_ui::action_bar::persistence::WrittenActionBar;

// Counts the bindings that lead to a bar slot. Walking and other built-in keys share the same
// table but hold another kind of action, so they are left out.
std::size_t slot_bindings(const Keybinds& binds) {
    return static_cast<std::size_t>(std::count_if(binds.entries().begin(), binds.entries().end(), [](const auto& e) {
        return std::holds_alternative<player::keyboard::ActionSlot>(e.second);
    }));
}

// True if any captured line contains the text, so the level and target that surround a message do
// not matter.
bool logged(const test_support::LogCapture& log, std::string_view text) {
    const auto lines = log.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class ActionBarSession : public ::testing::Test {
protected:
    // Writes the character's file, then enters the game.
    void enter_with(std::string_view text) {
        // The file must be there before load(), because entering the game is when it is read; one
        // written later would not reach the bar.
        test_support::write_file(action_bar_path(kCharacter), text);
        app.load();
    }
    BarApp app;
};

// Puts one instance of each repair into a single file and follows it to the bar, the key bindings,
// the log and the saved text.
TEST_F(ActionBarSession, LoadingRepairsWhatNoLongerFitsAndTheFirstSaveWritesTheRepair) {
    test_support::LogCapture log;
    // Slot 0 and 4 share F1 (the higher wins); W on slot 1 is a walking key;
    // item 999 is not in the catalogue; slot 6 has neither action nor key.
    const std::string file = R"({"version": 1, "slots": {
        "0": {"action": {"spell": {"id": 1, "aim": null}}, "hotkey": "F1"},
        "1": {"action": {"spell": {"id": 2, "aim": "target"}}, "hotkey": "W"},
        "2": {"action": {"item": {"item_id": 999, "aim": null}}, "hotkey": "F2"},
        "3": {"action": {"item": {"item_id": 210, "aim": null}}},
        "4": {"hotkey": "F1"},
        "6": {}}})";
    enter_with(file);

    // Slot 4 has only a key, so it is absent here and shows up in the bindings alone. Slot 1 keeps
    // its spell although it loses W: a refused key does not cost the action.
    EXPECT_EQ(app.bar().slots, (std::map<std::uint16_t, game_ui::action_bar::SlotAction>{
                                   {0, SpellAction{1, std::nullopt}},
                                   {1, SpellAction{2, Aim::Target}},
                                   {3, ItemAction{210, std::nullopt}}}));
    // The spells have not been checked yet at this point; that waits for the first spell list of
    // the session.
    EXPECT_FALSE(app.bar().spells_pruned);
    EXPECT_EQ(app.binds().action_for({KeyCode::F1}), player::keyboard::KeyAction{player::keyboard::ActionSlot{4}});
    EXPECT_EQ(app.binds().action_for({KeyCode::F2}), std::nullopt) << "the cleared item slot's key goes too";
    EXPECT_EQ(app.binds().action_for({KeyCode::W}),
              player::keyboard::KeyAction{player::keyboard::Walk{msg::WalkDirection::North}});
    EXPECT_TRUE(logged(log, "action bar: dropped W from slot 1, a built-in key holds it"));
    EXPECT_TRUE(logged(log, "action bar: cleared slot 2, its item is not in the catalogue"));

    // The text the first save must write. F1 stays with slot 4 only, W is gone from slot 1, and
    // slots 2 and 6 have no record left. No frame is run by hand before the check, so load()
    // already includes this save.
    const FileSlots repaired = {{0, {SpellAction{1, std::nullopt}, std::nullopt}},
                                {1, {SpellAction{2, Aim::Target}, std::nullopt}},
                                {3, {ItemAction{210, std::nullopt}, std::nullopt}},
                                {4, {std::nullopt, Hotkey{KeyCode::F1}}}};
    EXPECT_EQ(app.file_text(), action_bar_to_json(repaired));
}

// What counts is whether the bar differs from what was loaded, not whether the file looks as the
// writer would lay it out. Merely entering the game therefore leaves a file edited by hand as it
// is.
TEST_F(ActionBarSession, AFileInItsWrittenFormIsNotRewrittenUntilTheBarChanges) {
    const FileSlots slots = {{0, {SpellAction{1, std::nullopt}, Hotkey{KeyCode::F1}}}};
    // Same content, other layout and an unknown member: read, kept as it is.
    const std::string file = R"({"slots":{"0":{"hotkey":"F1","action":{"spell":{"id":1}}}},"version":1,"x":0})";
    enter_with(file);
    app.frames(3);
    EXPECT_EQ(app.file_text(), file);

    // The first change rewrites the whole file in the writer's form, so the layout and the unknown
    // member "x" do not survive it.
    app.bind(2, {KeyCode::F3});
    app.frames(1);
    // operator[] adds the missing record for slot 2 with no action, which matches a slot that has
    // only a key.
    FileSlots changed = slots;
    changed[2].hotkey = Hotkey{KeyCode::F3};
    EXPECT_EQ(app.file_text(), action_bar_to_json(changed));
}

// Pruning has to wait for a list, or every spell would be cleared in the frames before it arrives.
// After that it must not run again in the same session.
TEST_F(ActionBarSession, TheFirstSpellListPrunesUnknownSpellsOnce) {
    test_support::LogCapture log;
    enter_with(R"({"version":1,"slots":{"0":{"action":{"spell":{"id":1,"aim":null}}},
        "2":{"action":{"spell":{"id":77,"aim":null}},"hotkey":"F2"},"3":{"action":{"item":{"item_id":210,"aim":null}}}}})");
    app.frames(2);
    EXPECT_EQ(app.bar().slots.size(), 3u) << "no list yet: nothing pruned";

    app.learn_spells();
    app.frames(1);
    EXPECT_TRUE(app.bar().spells_pruned);
    EXPECT_EQ(app.bar().slots.count(2), 0u);
    // The key goes with the cleared spell, so no binding is left on a slot that has just been
    // emptied.
    EXPECT_EQ(app.binds().action_for({KeyCode::F2}), std::nullopt);
    EXPECT_TRUE(logged(log, "action bar: cleared slot 2, its spell is not in the spell list"));
    EXPECT_EQ(app.file_text()->find("77"), std::string::npos) << "saved without it in the same frame";

    // Spell 55 is in no list and the new list is empty, so a second pruning would be sure to
    // remove slot 0.
    app.set_bar({{0, SpellAction{55, std::nullopt}}});
    app.learn_spells({});
    app.frames(1);
    EXPECT_EQ(app.bar().slots.count(0), 1u) << "a later list of the session prunes nothing";
}

// Leaving has to save before it empties. The other way round, the last change would be lost and
// the character's file overwritten with an empty bar.
TEST_F(ActionBarSession, LeavingTheGameSavesTheLastChangeThenEmptiesTheBar) {
    app.load();
    app.learn_spells();
    app.frames(1);
    // Taken while no slot has a key, so the comparison after leaving shows that only slot bindings
    // were removed and the built-in ones stayed.
    const auto walk_and_chat = app.binds().entries().size();
    // Changed in the very frame the game is left.
    app.set_bar({{5, SpellAction{4, std::nullopt}}});
    app.bind(5, {KeyCode::F5});
    // No frame runs between the change and this call, so the usual saving during play cannot have
    // written the change; the save on leaving must do it.
    app.go_to(core::GameState::LoginScreen);

    EXPECT_EQ(app.file_text(), action_bar_to_json({{5, {SpellAction{4, std::nullopt}, Hotkey{KeyCode::F5}}}}));
    EXPECT_EQ(slot_bindings(app.binds()), 0u);
    EXPECT_EQ(app.binds().entries().size(), walk_and_chat);
    EXPECT_TRUE(app.bar().slots.empty());
    EXPECT_FALSE(app.bar().spells_pruned);
    EXPECT_EQ(app.world().resource<VisibleSlots>()->count, 0);
    // The copy of the written text is dropped too. It belongs to this character's file, and a
    // later bar must not be compared with it.
    EXPECT_FALSE(app.world().resource<WrittenActionBar>()->text);

    // The same character again: the same bar.
    app.go_to(core::GameState::InGame);
    app.frames(2);
    // Slot and key come back from the file alone, since both were emptied on leaving.
    EXPECT_EQ(app.bar().slots, (std::map<std::uint16_t, game_ui::action_bar::SlotAction>{{5, SpellAction{4, std::nullopt}}}));
    EXPECT_EQ(app.binds().action_for({KeyCode::F5}), player::keyboard::KeyAction{player::keyboard::ActionSlot{5}});
}

// The same steps as the persistence tests, driven by a running session: entering and idling do not
// touch the file, and the first binding moves it aside.
TEST_F(ActionBarSession, AnIgnoredFileStaysUntilTheBarChangesThenIsKeptAside) {
    const std::string newer = R"({"version": 2, "slots": {"0": {"hotkey": "F1"}}})";
    enter_with(newer);
    app.frames(3);
    EXPECT_TRUE(app.bar().slots.empty());
    EXPECT_EQ(app.file_text(), newer) << "untouched while the bar stays empty";

    app.bind(0, {KeyCode::F9});
    app.frames(1);
    // The copy must equal the original to the byte, so that a client which reads version 2 can
    // still use it.
    EXPECT_EQ(test_support::read_file(action_bar_path(kCharacter).string() + ".v2"), newer);
    EXPECT_EQ(app.file_text(), action_bar_to_json({{0, {std::nullopt, Hotkey{KeyCode::F9}}}}));
}

}  // namespace
}  // namespace action_bar_test
