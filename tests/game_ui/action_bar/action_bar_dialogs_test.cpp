// The slot menu and the three dialogs, driven by pointer and keys: assigning
// a spell (with and without aim), an item picked with the crosshair, a
// hotkey with its capture and warnings, and clearing a slot.
#include "tests/game_ui/action_bar/bar_app.hpp"
#include "tests/game_ui/list_wheel_cases.hpp"

#include "src/game_ui/action_bar/assign_item.hpp"
#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/game_ui/action_bar/hotkey_dialog.hpp"
#include "src/game_ui/action_bar/menu.hpp"
#include "src/game_ui/action_bar/spell_dialog.hpp"
#include "src/game_ui/action_bar/target_dialog.hpp"
#include "src/game_ui/context_menu.hpp"
#include "src/shared/game_ui/style.hpp"

#include <gtest/gtest.h>

namespace action_bar_test {
namespace {

using engine::input::KeyCode;
using engine::input::MouseButton;
namespace hk = game_ui::action_bar::hotkey_dialog;
namespace sd = game_ui::action_bar::spell_dialog;
namespace td = game_ui::action_bar::target_dialog;
namespace mode = player::interaction::mode;

// Slots count from zero in the code and from one on screen. The last case is the largest 16-bit
// slot: 65535 must read as 65536, so the one cannot be added in 16 bits, where the sum would wrap
// to 0.
TEST(ActionBarDialogs, TitlesCountSlotsFromOne) {
    EXPECT_EQ(sd::dialog_title(0), "Assign Spell to Action Button 1");
    EXPECT_EQ(sd::dialog_title(9), "Assign Spell to Action Button 10");
    EXPECT_EQ(td::dialog_title(0), "Assign Object to Action Button 1");
    EXPECT_EQ(hk::dialog_title(65535), "Edit Hotkey for \"Action Bar: Action Button 65536\"");
}

// The function is given the row and the time of a click and answers whether that click completes a
// double click. It also moves the selection, so the dialog's selected row follows the latest click
// whether or not it confirms.
TEST(ActionBarDialogs, ASecondClickOnTheSameRowStrictlyWithinTheTimeConfirms) {
    struct Case {
        const char* name;
        std::uint16_t first, second;
        double gap;
        bool confirms;
    };
    const Case cases[] = {
        {"same row 0.39 s apart", 1, 1, 0.39, true},
        {"same row 0.4 s apart", 1, 1, 0.4, false},
        {"other rows", 1, 2, 0.1, false},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so that its first click cannot pair with a click from the
        // case before; two cases start on the same row at the same time.
        sd::AssignSpellDialog dialog;
        EXPECT_FALSE(sd::click_confirms(dialog, c.first, 100.0)) << c.name;
        EXPECT_EQ(sd::click_confirms(dialog, c.second, 100.0 + c.gap), c.confirms) << c.name;
        EXPECT_EQ(dialog.selected, c.second) << c.name;
    }
    // Three quick clicks confirm once. The third comes only 0.1 s after the second, well within
    // the time, but the confirming click does not count as the first of a new pair.
    sd::AssignSpellDialog dialog;
    ASSERT_FALSE(sd::click_confirms(dialog, 3, 1.0));
    ASSERT_TRUE(sd::click_confirms(dialog, 3, 1.1));
    EXPECT_FALSE(sd::click_confirms(dialog, 3, 1.2)) << "a confirmation starts afresh";
}

TEST(ActionBarDialogs, HotkeyWarningSaysReservedOrInUse) {
    // Slot 4 owns F4 while slot 2 is the one asking, so F4 is in use for slot 2 but raises nothing
    // when slot 4 asks about it below.
    Keybinds binds = player::keyboard::default_keybinds();
    binds.bind_action_slot(4, {KeyCode::F4});
    // The modifiers count differently for the two warnings. Shift+W is as reserved as W, while
    // Ctrl+F4 is free although F4 alone is taken by a slot. No key at all gives no warning.
    const std::pair<std::optional<Hotkey>, std::string_view> cases[] = {
        {std::nullopt, ""},
        {Hotkey{KeyCode::F9}, ""},
        {Hotkey{KeyCode::W}, hk::kReservedWarning},
        {Hotkey{KeyCode::W, false, true}, hk::kReservedWarning},
        {Hotkey{KeyCode::Enter}, hk::kReservedWarning},
        {Hotkey{KeyCode::F4}, hk::kInUseWarning},
        {Hotkey{KeyCode::F4, true}, ""},
    };
    for (const auto& [hotkey, text] : cases) EXPECT_EQ(hk::warning(hotkey, 2, binds), text);
    EXPECT_EQ(hk::warning(Hotkey{KeyCode::F4}, 4, binds), "") << "the slot's own key";
}

// Every test here starts with the sample spells known and an empty bar, and fills in only the
// slots and keys it needs.
class ActionBarDialogsApp : public ::testing::Test {
protected:
    void SetUp() override {
        app.load();
        app.learn_spells();
        app.frames(1);
    }
    // Takes the path a player takes: a right click on the cell opens the menu, a click on the row
    // runs its entry, and the menu must be gone afterwards. It returns void because ASSERT needs
    // that; a failed ASSERT leaves this helper, not the test that called it.
    void pick(std::uint16_t slot, std::string_view row) {
        app.click(app.cells().at(slot), MouseButton::Right);
        ASSERT_EQ(app.count_with<game_ui::context_menu::ContextMenuRoot>(), 1u);
        app.click(app.labelled(row));
        EXPECT_EQ(app.count_with<game_ui::context_menu::ContextMenuRoot>(), 0u);
    }
    // Reads the first section with at(), which throws if there is none, so an empty result means a
    // section with empty text.
    std::string shown(Entity marked) { return app.world().get<engine::text::Text>(marked)->sections.at(0).text; }

    BarApp app;
    // Declared after app because members are initialised in the order of declaration and the
    // recorder is built from app.
    Recorder<network::events::ShowTextMessage> messages{app.app};
};

TEST_F(ActionBarDialogsApp, TheMenuOffersClearOnlyForASlotWithAnActionOrAKey) {
    app.set_bar({{1, SpellAction{1, std::nullopt}}});
    app.bind(2, {KeyCode::F2});
    app.frames(1);
    // Slot 0 has neither action nor key, slot 1 only an action and slot 2 only a key, so either
    // one alone must be enough to enable the row.
    for (const auto& [slot, enabled] : {std::pair{0, false}, {1, true}, {2, true}}) {
        app.click(app.cells().at(slot), MouseButton::Right);
        const Entity clear = app.labelled("Clear");
        // The text colour tells whether the row is enabled. Comparing the two truths checks both
        // directions: grey for slot 0, not grey for slots 1 and 2.
        EXPECT_EQ(app.world().get<engine::text::Text>(clear)->sections[0].color == game_ui::style::kDisabledTextGrey,
                  !enabled)
            << slot;
        // Closes the menu, so that the next round finds the "Clear" of its own menu.
        app.keys({KeyCode::Escape});
    }
}

TEST_F(ActionBarDialogsApp, ClearEmptiesTheSlotAndUnbindsItsKey) {
    app.set_bar({{1, SpellAction{1, std::nullopt}}});
    app.bind(1, {KeyCode::F3});
    app.frames(1);
    pick(1, "Clear");
    EXPECT_TRUE(app.bar().slots.empty());
    EXPECT_EQ(app.binds().action_for({KeyCode::F3}), std::nullopt);
    // The bar and the key binds are already changed after the click; the cell's icon and label go
    // when the next frame redraws it.
    app.frames(1);
    EXPECT_TRUE(app.children_of(app.cells().at(1)).empty());
}

TEST_F(ActionBarDialogsApp, ASpellWithoutAimIsStoredAtOnceAnAimableOneGoesThroughTheTargetDialog) {
    pick(0, "Assign Spell");
    ASSERT_EQ(app.count_with<sd::AssignSpellDialog>(), 1u);
    // One row for each of the four sample spells, aimable or not.
    EXPECT_EQ(app.count_with<sd::SpellRow>(), 4u);
    app.click(app.labelled("Mend"));
    // The loop after this frame checks both directions: the row of spell 1 has the selected colour
    // and the other rows do not.
    app.frames(1);
    // Selected: the row turns blue-grey.
    for (auto [row, background] : app.world().query<const sd::SpellRow&, const engine::ui::BackgroundColor&>())
        EXPECT_EQ(background.color == game_ui::style::kSelectedRow, row.spell == 1) << row.spell;
    app.click(app.labelled("Ok"));
    // A spell that takes no aim is stored with an empty one, and the same Ok closes the dialog.
    EXPECT_EQ(app.bar().slots.at(0), (game_ui::action_bar::SlotAction{SpellAction{1, std::nullopt}}));
    EXPECT_EQ(app.count_with<sd::AssignSpellDialog>(), 0u);

    pick(3, "Assign Spell");
    app.click(app.labelled("Fire Bolt"));
    // Enter does what Ok does. For an aimable spell that means closing this dialog and handing
    // spell and slot to the target dialog, which does the storing.
    app.keys({KeyCode::Enter});
    EXPECT_EQ(app.count_with<sd::AssignSpellDialog>(), 0u);
    ASSERT_EQ(app.count_with<td::TargetDialog>(), 1u);
    EXPECT_EQ(app.bar().slots.count(3), 0u) << "nothing stored before the aim";
    app.click(app.labelled("With crosshair"));
    app.frames(1);
    for (auto [indicator, background] : app.world().query<const td::AimIndicator&, const engine::ui::BackgroundColor&>())
        EXPECT_EQ(background.color == game_ui::style::kTextGrey, indicator.aim == Aim::Crosshair);
    app.click(app.labelled("Ok"));
    // The spell chosen in the first dialog and the aim chosen in the second end up in one action,
    // in the slot whose menu was opened.
    EXPECT_EQ(app.bar().slots.at(3), (game_ui::action_bar::SlotAction{SpellAction{2, Aim::Crosshair}}));
}

TEST_F(ActionBarDialogsApp, WithoutSpellsTheDialogSaysSoAndOkKeepsItOpen) {
    // The spells are taken away before the dialog opens, so it is built without any rows.
    app.world().resource_mut<core::spells::SpellBook>()->edit().spells.reset();
    pick(0, "Assign Spell");
    EXPECT_EQ(app.count_with<sd::SpellRow>(), 0u);
    app.labelled("No spells available.");
    app.click(app.labelled("Ok"));
    EXPECT_EQ(app.count_with<sd::AssignSpellDialog>(), 1u);
    app.keys({KeyCode::Escape});
    EXPECT_EQ(app.count_with<sd::AssignSpellDialog>(), 0u);
    EXPECT_TRUE(app.bar().slots.empty());
}

TEST_F(ActionBarDialogsApp, AnItemPickedWithTheCrosshairIsStoredAskedForItsAimOrRefused) {
    const auto& items = *app.world().resource<core::items::ItemConfigs>();
    // Makes the object that a pick would deliver. Triggering ObjectPicked with it skips the
    // pointer and the map, so the test covers what the bar does with a pick, not how the object is
    // found.
    const auto tile_item = [&](std::uint16_t id) {
        return std::make_shared<const core::items::TileItem>(core::items::TileItem{items.get(id), 1});
    };
    // This entry opens no dialog. It switches the interaction mode to targeting and leaves the
    // slot number in it; the same number comes back with the picked object.
    pick(2, "Assign Item");
    EXPECT_EQ(app.world().resource<mode::InteractionMode>()->state,
              (std::variant<mode::Idle, mode::Dragging, mode::Targeting>{mode::Targeting{mode::PickObject{2}}}));

    // The three items take the three paths: stored at once, refused with a message, or passed to
    // the target dialog. The slot is checked right after the trigger, with no frame between.
    app.world().trigger(mode::ObjectPicked{tile_item(240), 2});  // an apple: used by itself
    EXPECT_EQ(app.bar().slots.at(2), (game_ui::action_bar::SlotAction{ItemAction{240, std::nullopt}}));
    app.world().trigger(mode::ObjectPicked{tile_item(250), 2});  // a sword: not usable
    // A refused item leaves the slot's earlier action in place.
    EXPECT_EQ(app.bar().slots.at(2), (game_ui::action_bar::SlotAction{ItemAction{240, std::nullopt}}));
    app.frames(1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "This object cannot be used.");
    app.world().trigger(mode::ObjectPicked{tile_item(230), 2});  // a rune: used on something
    app.frames(1);
    ASSERT_EQ(app.count_with<td::TargetDialog>(), 1u);
    app.keys({KeyCode::Escape});
    EXPECT_EQ(app.bar().slots.at(2), (game_ui::action_bar::SlotAction{ItemAction{240, std::nullopt}})) << "cancelled";
    app.world().trigger(mode::ObjectPicked{tile_item(230), 2});
    app.frames(1);
    // Ok without choosing an aim stores Yourself, the aim the dialog starts with.
    app.click(app.labelled("Ok"));
    EXPECT_EQ(app.bar().slots.at(2), (game_ui::action_bar::SlotAction{ItemAction{230, Aim::Yourself}}));
}

TEST_F(ActionBarDialogsApp, TheHotkeyDialogCapturesTheNextNamedKeyAndWarns) {
    app.bind(5, {KeyCode::F2});
    app.bind(0, {KeyCode::F1});
    app.frames(1);
    pick(0, "Assign Hotkey");
    ASSERT_EQ(app.count_with<hk::HotkeyDialog>(), 1u);
    // Both text entities are looked up once and read again after each key, so a capture has to
    // change their text in place and not rebuild the dialog.
    const Entity field = app.the<hk::HotkeyFieldText>();
    const Entity warning = app.the<hk::HotkeyWarningText>();
    EXPECT_EQ(shown(field), "F1");
    EXPECT_EQ(shown(warning), "") << "the slot's own key";

    // The keys of a step are pressed together; field and warning are what the dialog shows a frame
    // later.
    struct Step {
        std::vector<KeyCode> keys;
        const char* field;
        std::string_view warning;
    };
    // The steps run in one open dialog and build on each other: the first still shows the F1 the
    // slot came with, and the last repeats the key already shown. Shift+F1 belongs to no slot, so
    // it gives no warning.
    const Step steps[] = {
        {{KeyCode::ShiftLeft}, "F1", ""},  // a modifier alone is not captured
        {{KeyCode::W}, "W", hk::kReservedWarning},
        {{KeyCode::ShiftRight, KeyCode::F1}, "Shift+F1", ""},
        {{KeyCode::ShiftRight, KeyCode::F1}, "Shift+F1", ""},  // the shown key again
    };
    for (const Step& step : steps) {
        app.keys(step.keys);
        app.frames(1);
        EXPECT_EQ(shown(field), step.field);
        EXPECT_EQ(shown(warning), step.warning);
    }
    // A reserved key: Ok leaves the dialog open and the keys as they were.
    app.keys({KeyCode::W});
    // A reserved key is refused even though the dialog shows it. The binding is compared as well,
    // since closing is not the only thing Ok could do wrong.
    app.click(app.labelled("Ok"));
    EXPECT_EQ(app.count_with<hk::HotkeyDialog>(), 1u);
    EXPECT_EQ(app.binds().action_for({KeyCode::W}),
              player::keyboard::KeyAction{player::keyboard::Walk{msg::WalkDirection::North}});
    // Another slot's key: the warning, then Ok (by Enter) moves it here.
    app.keys({KeyCode::F2});
    app.frames(1);
    EXPECT_EQ(shown(warning), hk::kInUseWarning);
    app.keys({KeyCode::Enter});
    EXPECT_EQ(app.count_with<hk::HotkeyDialog>(), 0u);
    // A key belongs to one slot and a slot has one key. Giving F2 to slot 0 therefore removes two
    // bindings: F1 from slot 0 and F2 from slot 5.
    EXPECT_EQ(app.binds().action_for({KeyCode::F2}), player::keyboard::KeyAction{player::keyboard::ActionSlot{0}});
    EXPECT_EQ(app.binds().action_for({KeyCode::F1}), std::nullopt) << "the slot's old key goes";
    EXPECT_EQ(game_ui::action_bar::slot_hotkey(app.binds(), 5), std::nullopt) << "the other slot loses it";

    // Escape cancels; "Clear" unbinds.
    pick(0, "Assign Hotkey");
    // F6 is captured by the dialog only. Binds change on Ok, Enter or Clear, so after Escape the
    // slot still has F2.
    app.keys({KeyCode::F6});
    app.keys({KeyCode::Escape});
    EXPECT_EQ(app.binds().action_for({KeyCode::F2}), player::keyboard::KeyAction{player::keyboard::ActionSlot{0}});
    pick(0, "Assign Hotkey");
    // This "Clear" is the dialog's button, as the menu closed when its row was picked. It unbinds
    // and closes in one click, without Ok.
    app.click(app.labelled("Clear"));
    EXPECT_EQ(app.count_with<hk::HotkeyDialog>(), 0u);
    EXPECT_EQ(game_ui::action_bar::slot_hotkey(app.binds(), 0), std::nullopt);
    EXPECT_TRUE(app.bar().slots.empty()) << "the actions are never touched";
}

TEST_F(ActionBarDialogsApp, ASecondOpenWhileTheDialogIsOpenIsIgnored) {
    // The argument serves only to name the dialog type. Returns the slot of the open dialog, or
    // nothing if none is open, and fails the test if there are two.
    const auto slot_of = [&](auto component) -> std::optional<std::uint16_t> {
        using T = decltype(component);
        std::optional<std::uint16_t> slot;
        std::size_t open = 0;
        for (const T& dialog : app.world().query<const T&>()) {
            slot = dialog.slot;
            ++open;
        }
        EXPECT_LE(open, 1u);
        return slot;
    };
    pick(1, "Assign Spell");
    // Slot 7 is used for every ignored request, so a dialog that took it over would show it in its
    // slot.
    app.world().trigger(game_ui::action_bar::OpenAssignSpellDialog{7});
    app.frames(1);
    EXPECT_EQ(slot_of(sd::AssignSpellDialog{}), 1);
    // A single list also rules out that the second request added its content to the dialog already
    // open.
    EXPECT_EQ(app.count_with<sd::SpellList>(), 1u);
    app.keys({KeyCode::Escape});

    pick(2, "Assign Hotkey");
    app.world().trigger(game_ui::action_bar::OpenHotkeyDialog{7});
    app.frames(1);
    EXPECT_EQ(slot_of(hk::HotkeyDialog{}), 2);
    EXPECT_EQ(app.count_with<hk::HotkeyFieldText>(), 1u);
    app.keys({KeyCode::Escape});

    pick(3, "Assign Spell");
    app.click(app.labelled("Fire Bolt"));
    app.click(app.labelled("Ok"));
    // The ignored request differs in both object and slot: an item for slot 7 against the spell
    // for slot 3. The final Ok shows that neither leaked into the open dialog.
    app.world().trigger(game_ui::action_bar::OpenTargetDialog{msg::ItemId{230}, 7});
    app.frames(1);
    EXPECT_EQ(slot_of(td::TargetDialog{}), 3);
    // Three aims, one indicator each, so one dialog's worth.
    EXPECT_EQ(app.count_with<td::AimIndicator>(), 3u);
    app.click(app.labelled("Ok"));
    EXPECT_EQ(app.bar().slots.at(3), (game_ui::action_bar::SlotAction{SpellAction{2, Aim::Yourself}}))
        << "the first object, untouched by the ignored one";
    EXPECT_EQ(app.bar().slots.count(7), 0u);
}

TEST_F(ActionBarDialogsApp, RightClicksNeitherSelectARowNorChooseAnAim) {
    pick(0, "Assign Spell");
    // Two right clicks on a row, quick as a double click.
    app.click(app.labelled("Mend"), MouseButton::Right);
    // With the left button this pair would select the spell and confirm it. Here the dialog must
    // stay open with nothing selected and no row coloured.
    app.click(app.labelled("Mend"), MouseButton::Right);
    app.frames(1);
    ASSERT_EQ(app.count_with<sd::AssignSpellDialog>(), 1u) << "nothing confirmed";
    EXPECT_EQ(app.world().get<sd::AssignSpellDialog>(app.the<sd::AssignSpellDialog>())->selected, std::nullopt);
    for (const auto& background : app.world().query<const engine::ui::BackgroundColor&, engine::With<sd::SpellRow>>())
        EXPECT_EQ(background.color, engine::render::Color::transparent());
    app.click(app.labelled("Ok"));
    EXPECT_EQ(app.count_with<sd::AssignSpellDialog>(), 1u) << "Ok with nothing selected keeps the dialog";
    EXPECT_TRUE(app.bar().slots.empty());

    app.click(app.labelled("Fire Bolt"));
    app.click(app.labelled("Ok"));
    ASSERT_EQ(app.count_with<td::TargetDialog>(), 1u);
    // The aim must stay at Yourself, the one set when the dialog opens; Ok below stores it.
    app.click(app.labelled("With crosshair"), MouseButton::Right);
    app.frames(1);
    for (auto [indicator, background] : app.world().query<const td::AimIndicator&, const engine::ui::BackgroundColor&>())
        EXPECT_EQ(background.color == game_ui::style::kTextGrey, indicator.aim == Aim::Yourself);
    app.click(app.labelled("Ok"));
    EXPECT_EQ(app.bar().slots.at(0), (game_ui::action_bar::SlotAction{SpellAction{2, Aim::Yourself}}));
}

TEST_F(ActionBarDialogsApp, KeysTypedInADialogOverTheHotkeyDialogAreNotCaptured) {
    app.bind(0, {KeyCode::F1});
    app.frames(1);
    pick(0, "Assign Hotkey");
    const Entity field = app.the<hk::HotkeyFieldText>();
    // A notice opens over it (as the server's notices do); Ok closes it.
    const Entity notice = app.with_commands([&](engine::Commands& commands) {
        return game_ui::modal::spawn_message_modal("Notice", "Something happened.", commands, app.assets(),
                                                   app.modal_order());
    });
    // A notice does not close by itself here; this observer removes it. The comparison matters
    // because the event is the same for every dialog, and the hotkey dialog must survive.
    app.app.add_observer([notice](engine::Trigger<game_ui::modal::DialogButtonPressed> pressed, engine::Commands commands) {
        if (pressed->dialog == notice) commands.despawn(notice);
    });
    app.frames(1);

    app.keys({KeyCode::F5});
    app.frames(1);
    EXPECT_EQ(shown(field), "F1") << "typed into the notice, not captured";
    // The captured key is checked besides the text, since Ok would bind the key, not what is
    // shown.
    EXPECT_EQ(app.world().get<hk::HotkeyDialog>(app.the<hk::HotkeyDialog>())->hotkey, Hotkey{KeyCode::F1});
    // If Enter went through to the hotkey dialog as well, it would confirm and close that too; the
    // checks below rule this out.
    app.keys({KeyCode::Enter});
    EXPECT_FALSE(app.world().contains(notice)) << "Enter answers the topmost dialog";
    ASSERT_EQ(app.count_with<hk::HotkeyDialog>(), 1u) << "and only it";
    EXPECT_EQ(game_ui::action_bar::slot_hotkey(app.binds(), 0), Hotkey{KeyCode::F1});

    // On top again, the hotkey dialog captures.
    app.keys({KeyCode::F5});
    app.frames(1);
    EXPECT_EQ(shown(field), "F5");
}

// Twelve spells, more than the list shows at once (six rows), with the
// dialog open on slot 1; returns the list.
Entity open_long_spell_list(BarApp& app) {
    // The spell list tests do not use the fixture, so loading and opening the dialog happen here.
    // The spells must be learned before the dialog opens, as its rows are made from them.
    app.load();
    std::vector<msg::SpellInfo> spells = sample_spells();
    const char* more[] = {"Frost Lance", "Stone Skin", "Light", "Summon Wisp", "Purify", "Thunder", "Blink", "Ward"};
    // The sample spells have the ids 1 to 4, so these get 5 to 12; "Ward", the last, is 5 + 7 =
    // 12, the id expected when the bottom row is clicked.
    for (std::uint16_t i = 0; i < std::size(more); ++i)
        spells.push_back({msg::SpellId{static_cast<std::uint16_t>(5 + i)}, more[i], "vel verbum",
                          static_cast<std::uint16_t>(10 + i), static_cast<std::uint16_t>(5 + i), false,
                          msg::SpellGroup::Support});
    app.learn_spells(spells);
    app.frames(1);
    app.click(app.cells().at(0), MouseButton::Right);
    app.click(app.labelled("Assign Spell"));
    return app.the<sd::SpellList>();
}

// The wheel scrolls the long list a row per line, within the first and the
// last row, and a click lands on the row drawn under the pointer.
TEST(ActionBarSpellList, TheWheelScrollsALongListRowByRow) {
    BarApp app(engine::window::WindowMode::Offscreen);
    const Entity list = open_long_spell_list(app);
    // Counts the wheel events that bubble from the list up to the dialog. It must stay at 0, also
    // when the list is at an end and cannot scroll further.
    int passed_on = 0;
    app.world().observe_entity(app.the<sd::AssignSpellDialog>(),
                               [&](engine::Trigger<engine::ui::Pointer<engine::ui::Scroll>>) { ++passed_on; });
    app.frames(1);
    const auto list_box = app.box_of(list);
    const float inner_bottom = list_box.top + list_box.height - 1;  // inside the 1 px frame
    ASSERT_LE(list_box.height, sd::kListMaxHeight);
    const auto offset = [&] { return app.world().get<engine::ui::ScrollPosition>(list)->offset.y; };
    // The name is a text two levels below its row, so the row's box is that of the text's
    // grandparent. Another level of nesting in the row would need another step here.
    const auto row_box = [&](std::string_view name) {
        return app.box_of(app.world().get<engine::Parent>(app.world().get<engine::Parent>(app.labelled(name))->entity)->entity);
    };

    // The wheel acts on what is under the pointer, so the pointer has to be over the list first.
    app.move_to(app.center_of(list));
    app.wheel(-1);  // towards the user: down the list
    EXPECT_EQ(offset(), sd::kRowHeight);
    // From one row down to two and back to one.
    app.wheel(-1);
    app.wheel(1);
    EXPECT_EQ(offset(), sd::kRowHeight);
    // Three lines up from an offset of one row would give minus two rows; the offset stops at 0.
    app.wheel(3);
    EXPECT_EQ(offset(), 0) << "never above the first row";
    // Twenty lines are more than the twelve rows there are, so this runs into the lower end. The
    // frame after it lays the rows out at the new offset before their boxes are read.
    app.wheel(-20);
    app.frames(1);
    const auto last = row_box("Ward");
    EXPECT_NEAR(last.top + last.height, inner_bottom, 0.5f) << "never below the last row";
    EXPECT_EQ(passed_on, 0) << "the list keeps the wheel";
    app.screenshot("action_bar_spell_list_scrolled.png");

    // A click on the row drawn at the list's bottom picks that spell.
    app.click_at({list_box.left + list_box.width / 2, inner_bottom - sd::kRowHeight / 2});
    app.frames(1);
    EXPECT_EQ(app.world().get<sd::AssignSpellDialog>(app.the<sd::AssignSpellDialog>())->selected, 12);
    app.screenshot("action_bar_spell_list_scrolled_selected.png");
}

// A wheel line moves the list a row; a touchpad's or smooth wheel's pixels
// move it by exactly those pixels; both stop at the first and the last row.
TEST(ActionBarSpellList, WheelLinesMoveRowsAndPixelsMovePixels) {
    BarApp app;
    const Entity list = open_long_spell_list(app);
    // Gives the newly opened list a frame to be laid out before the wheel cases measure and scroll
    // it.
    app.frames(1);
    game_ui_test::check_list_wheel(app, list);
}

}  // namespace
}  // namespace action_bar_test
