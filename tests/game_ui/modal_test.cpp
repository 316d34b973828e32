// Modal dialogs: their stacking, the keyboard rule of the topmost dialog, and
// dialogs answered through the real pointer and keyboard path.
#include "tests/game_ui/toolkit_app.hpp"

#include "src/game_ui/button.hpp"
#include "src/game_ui/modal.hpp"

#include "engine/render/components.hpp"
#include "engine/state/state.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_layout.hpp"

#include <optional>
#include <ostream>

namespace game_ui::modal {
// For readable failures.
inline std::ostream& operator<<(std::ostream& os, const DialogButtonId& id) {
    // GoogleTest finds this operator by argument-dependent lookup, which is why it stands in the
    // namespace of DialogButtonId and not in the test's own.
    switch (id.kind) {
        case DialogButtonId::Kind::Ok: return os << "Ok";
        case DialogButtonId::Kind::Cancel: return os << "Cancel";
        case DialogButtonId::Kind::Custom: return os << "Custom(" << id.custom << ")";
    }
    return os;
}
}  // namespace game_ui::modal

namespace game_ui_test {
namespace {

using game_ui::modal::DialogButton;
using game_ui::modal::DialogButtonId;
using game_ui::modal::DialogButtonPressed;
using game_ui::modal::ModalDialog;
using game_ui::modal::ModalDialogRoot;
using game_ui::modal::SpawnedModal;
using engine::ui::Val;

const DialogButton kOk{DialogButtonId::ok(), "Ok"};
const DialogButton kCancel{DialogButtonId::cancel(), "Cancel"};
const DialogButton kLogin{DialogButtonId::custom_id("login"), "Login"};
const DialogButton kDownload{DialogButtonId::custom_id("download"), "Open download page"};

// Owns one app and a recorder of button presses. The recorder is built from t.app, and members are
// initialised in the order they are declared, so t has to stay above pressed.
class ModalTest : public testing::Test {
protected:
    // Spawns through the command queue, and the returned root can be read at once, without a frame
    // between. Each call takes the next place in the app's modal order, so the dialog opened last
    // is the topmost.
    SpawnedModal open(std::vector<DialogButton> buttons, std::string title = "Dialog") {
        return t.with_commands([&](engine::Commands& c) {
            return ModalDialog{.title = std::move(title), .buttons = std::move(buttons), .width = Val::px(300)}.spawn(
                c, t.assets(), t.modal_order());
        });
    }
    // A text field in the dialog's content.
    Entity field_in(Entity content) {
        // The size is fixed because the field has no content to give it one, and a test needs an
        // area it can click.
        engine::ui::Node n;
        n.width = Val::px(120);
        n.height = Val::px(16);
        const Entity field = t.world().spawn(n, engine::ui::TextInputField{});
        engine::add_child(t.world(), content, field);
        return field;
    }
    // The panel buttons of a dialog, in order.
    std::vector<Entity> buttons_of(Entity root) {
        // Walks the tree breadth first from the root, so buttons that are siblings come out in
        // child order. Tests rely on this: index 0 is the first button passed to open, index 1 the
        // second.
        std::vector<Entity> out;
        std::vector<Entity> todo{root};
        while (!todo.empty()) {
            const Entity e = todo.front();
            todo.erase(todo.begin());
            if (t.world().has<game_ui::button::PanelButton>(e)) out.push_back(e);
            if (const auto* children = t.world().get<engine::Children>(e))
                for (Entity c : *children) todo.push_back(c);
        }
        return out;
    }

    ToolkitApp t;
    Recorder<DialogButtonPressed> pressed{t.app};
};

// The keyboard rule: which button each dialog's keys press, with and without
// a text field holding the input focus.
TEST_F(ModalTest, KeysPressTheButtonTheRuleNames) {
    enum class Focus { None, Field };
    struct Case {
        const char* name;
        std::vector<DialogButton> buttons;
        std::vector<KeyCode> keys;
        Focus focus;
        // Empty means that no press at all may be recorded, not merely a press of some other
        // button.
        std::optional<DialogButtonId> expected;
    };
    const auto ok = DialogButtonId::ok();
    const auto cancel = DialogButtonId::cancel();
    const auto login = DialogButtonId::custom_id("login");
    // Escape presses Cancel, or an Ok that is the only button; with Login alone, or with Ok beside
    // a custom button, it presses nothing. Enter presses the first button whatever its kind, so
    // Cancel wins when it is listed first. With both keys down Escape wins in either order. A
    // focused field holds back Enter but not Escape.
    const std::vector<Case> cases{
        {"Ok alone, Escape", {kOk}, {KeyCode::Escape}, Focus::None, ok},
        {"Ok alone, Enter", {kOk}, {KeyCode::Enter}, Focus::None, ok},
        {"Ok alone, keypad Enter", {kOk}, {KeyCode::NumpadEnter}, Focus::None, ok},
        {"Ok alone, Enter in a field", {kOk}, {KeyCode::Enter}, Focus::Field, std::nullopt},
        {"Ok alone, Escape in a field", {kOk}, {KeyCode::Escape}, Focus::Field, ok},
        {"Ok and Cancel, Escape", {kOk, kCancel}, {KeyCode::Escape}, Focus::None, cancel},
        {"Ok and Cancel, Enter", {kOk, kCancel}, {KeyCode::Enter}, Focus::None, ok},
        {"Ok and Cancel, Escape with Enter", {kOk, kCancel}, {KeyCode::Escape, KeyCode::Enter}, Focus::None, cancel},
        {"Ok and Cancel, Enter with Escape", {kOk, kCancel}, {KeyCode::Enter, KeyCode::Escape}, Focus::None, cancel},
        {"Cancel first, Enter", {kCancel, kOk}, {KeyCode::Enter}, Focus::None, cancel},
        {"Custom and Cancel, Escape", {kLogin, kCancel}, {KeyCode::Escape}, Focus::None, cancel},
        {"Custom and Cancel, Enter", {kLogin, kCancel}, {KeyCode::Enter}, Focus::None, login},
        {"Custom alone, Escape", {kLogin}, {KeyCode::Escape}, Focus::None, std::nullopt},
        {"Custom alone, Enter", {kLogin}, {KeyCode::Enter}, Focus::None, login},
        {"Custom alone, Enter in a field", {kLogin}, {KeyCode::Enter}, Focus::Field, std::nullopt},
        {"Custom and Ok, Escape", {kDownload, kOk}, {KeyCode::Escape}, Focus::None, std::nullopt},
        {"no buttons, Escape", {}, {KeyCode::Escape}, Focus::None, std::nullopt},
        {"no buttons, Enter", {}, {KeyCode::Enter}, Focus::None, std::nullopt},
        {"Ok alone, another key", {kOk}, {KeyCode::Space}, Focus::None, std::nullopt},
    };
    t.app.update();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpawnedModal dialog = open(c.buttons);
        // Set for every case, to null as well, so that no case depends on the focus left by the
        // one before, whose field went with its dialog.
        t.world().resource_mut<engine::ui::InputFocus>()->edit().entity = c.focus == Focus::Field ? field_in(dialog.content) : Entity::null();
        pressed.clear();
        t.keys(c.keys);
        if (c.expected) {
            // An assertion that stops the test, because the next lines index the first press.
            ASSERT_EQ(pressed.size(), 1u);
            EXPECT_EQ(pressed[0].button, *c.expected);
            EXPECT_EQ(pressed[0].dialog, dialog.root);
        } else {
            EXPECT_EQ(pressed.size(), 0u);
        }
        // A press only reports the button and leaves the dialog standing, so the test removes it
        // here to start the next case without another dialog on the stack.
        t.world().despawn(dialog.root);
    }
}

TEST_F(ModalTest, OnlyTheTopmostDialogHearsTheKeys) {
    t.app.update();
    const SpawnedModal first = open({kOk, kCancel}, "first");
    const SpawnedModal second = open({kLogin}, "second");
    const SpawnedModal third = open({kOk}, "third");

    // All three dialogs could answer Enter, with Ok, Login and Ok, so the single press and its
    // root show that the lower two heard nothing.
    t.keys({KeyCode::Enter});
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].dialog, third.root);

    // The owner closes the top one: the one beneath is topmost again.
    t.world().despawn(third.root);
    t.keys({KeyCode::Escape});  // the second has no Cancel and no Ok
    t.keys({KeyCode::Enter});
    // Two keys but one new press: the Escape that the second dialog could not use was not handed
    // down to the first, which has a Cancel and would have recorded it.
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_EQ(pressed[1].dialog, second.root);
    EXPECT_EQ(pressed[1].button, DialogButtonId::custom_id("login"));

    t.world().despawn(second.root);
    // With the upper two gone the first dialog hears Escape again, and its Cancel is pressed.
    t.keys({KeyCode::Escape});
    ASSERT_EQ(pressed.size(), 3u);
    EXPECT_EQ(pressed[2].dialog, first.root);
    EXPECT_EQ(pressed[2].button, DialogButtonId::cancel());
    // Nothing closes a dialog but its owner.
    EXPECT_TRUE(t.world().contains(first.root));
}

TEST_F(ModalTest, EachDialogStacksAboveTheLastAndTheCountRestartsOutsideTheGame) {
    t.app.update();
    std::vector<Entity> roots;
    for (int i = 0; i < 3; ++i) roots.push_back(open({kOk}).root);
    t.app.update();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The order counts from 1 and the z index is 100 plus the order, so the three dialogs get
        // 101, 102 and 103.
        EXPECT_EQ(t.world().get<ModalDialogRoot>(roots[i])->order, static_cast<std::uint64_t>(i + 1));
        EXPECT_EQ(t.world().get<engine::ui::GlobalZIndex>(roots[i])->value, 101 + i);
        EXPECT_EQ(*t.world().get<engine::render::RenderLayers>(roots[i]),
                  engine::render::RenderLayers::layer(camera::kUiLayer));
    }
    // The later dialog is drawn (and picked) above the earlier ones.
    const std::vector<Entity> order = engine::ui::ui_stack_order(t.world());
    // Gives an entity's position in the stacking order, where a larger index lies above a smaller
    // one.
    const auto at = [&](Entity e) { return std::find(order.begin(), order.end(), e) - order.begin(); };
    EXPECT_LT(at(roots[0]), at(roots[1]));
    EXPECT_LT(at(roots[1]), at(roots[2]));

    // Out of the game into a state that opens no dialog of its own (the login
    // screen would open its form at once).
    t.go_to(core::GameState::Connecting);
    // Leaving the game has to do both: remove the dialogs and set the count back to zero. Without
    // the reset the next dialog would get order 4 and z index 104 instead of 1 and 101.
    EXPECT_EQ(t.modal_order().count, 0u);
    for (Entity e : roots) EXPECT_FALSE(t.world().contains(e)) << "dialogs go with the game";
    const Entity next = open({kOk}).root;
    EXPECT_EQ(t.world().get<engine::ui::GlobalZIndex>(next)->value, 101);
    EXPECT_EQ(t.world().get<ModalDialogRoot>(next)->order, 1u);
}

TEST_F(ModalTest, MessageModalCentresItsPanelWithTheButtonAtTheRight) {
    t.load();
    const Entity root = t.with_commands([&](engine::Commands& c) {
        return game_ui::modal::spawn_message_modal("Login Error", "Wrong e-mail or password.", c, t.assets(),
                                                   t.modal_order());
    });
    // Frames have to run before boxes are measured, since positions and sizes come from the layout
    // pass.
    t.frames(2);
    const auto& children = *t.world().get<engine::Children>(root);
    ASSERT_EQ(children.size(), 1u);
    const auto frame = t.box_of(children[0]);
    // No width is passed to spawn_message_modal, so the 300 is its own choice, unlike in open,
    // where the test sets it.
    EXPECT_EQ(frame.width, 300);
    // The point 320, 240 is the middle of a 640 by 480 window, so a panel 300 wide runs from 170
    // to 470.
    EXPECT_NEAR(frame.left + frame.width / 2, 320, 0.5);
    EXPECT_NEAR(frame.top + frame.height / 2, 240, 0.5);

    const std::vector<Entity> buttons = buttons_of(root);
    ASSERT_EQ(buttons.size(), 1u);
    const auto ok = t.box_of(buttons[0]);
    EXPECT_EQ(ok.height, 22);
    EXPECT_GE(ok.width, 64);
    // Frame border 2, well frame 2, well 1, row padding 10.
    EXPECT_NEAR(ok.left + ok.width, frame.left + frame.width - 15, 0.5);
    // The same 15 separates the button from the bottom edge. Across, with the panel ending at 470,
    // the button ends at 455.
    EXPECT_NEAR(ok.top + ok.height, frame.top + frame.height - 15, 0.5);

    const ModalDialogRoot& state = *t.world().get<ModalDialogRoot>(root);
    // A lone Ok is the default button without counting as a cancel, yet Escape presses it, as the
    // table of key cases shows.
    EXPECT_EQ(state.default_button, DialogButtonId::ok());
    EXPECT_FALSE(state.has_cancel);
}

TEST_F(ModalTest, ADialogIsAnsweredByAClickWithAnyButtonAndBlocksWhatIsBeneath) {
    t.load();
    // A node beneath the dialog that counts the clicks reaching it.
    engine::ui::Node under;
    // Fills the window, so every point clicked below lies over this node and only the dialog can
    // keep a click from it.
    under.width = Val::percent(100);
    under.height = Val::percent(100);
    const Entity beneath = t.world().spawn(under);
    // The observer stays in the fixture's world, which outlives this function's locals; sharing
    // the counter keeps it valid for as long as the observer holds it.
    auto reached = std::make_shared<int>(0);
    t.world().observe_entity(beneath, [reached](engine::Trigger<engine::ui::Pointer<engine::ui::Click>>) { ++*reached; });

    const SpawnedModal dialog = open({kOk, kCancel});
    t.frames(2);
    const std::vector<Entity> buttons = buttons_of(dialog.root);
    ASSERT_EQ(buttons.size(), 2u);

    struct Case {
        Entity button;
        MouseButton mouse;
        DialogButtonId expected;
    };
    // One case for each mouse button, as a dialog button reacts to all three and reports its own
    // id whichever was used.
    for (const Case& c : {Case{buttons[0], MouseButton::Left, DialogButtonId::ok()},
                          Case{buttons[1], MouseButton::Right, DialogButtonId::cancel()},
                          Case{buttons[0], MouseButton::Middle, DialogButtonId::ok()}}) {
        pressed.clear();
        t.click_at(t.center_of(c.button), c.mouse);
        ASSERT_EQ(pressed.size(), 1u);
        EXPECT_EQ(pressed[0].button, c.expected);
        EXPECT_EQ(pressed[0].dialog, dialog.root);
    }

    // Off the buttons: on the panel and on the darkened rest of the window.
    pressed.clear();
    t.click_at(t.center_of(dialog.content));
    // Close to the window's corner, well outside the centred panel, so this click lands on the
    // root around it.
    t.click_at({5, 5});
    EXPECT_EQ(pressed.size(), 0u);
    // The counter is never reset, so zero covers the three clicks on the buttons as well as the
    // two beside them.
    EXPECT_EQ(*reached, 0) << "the dialog's root covers the window";
}

TEST_F(ModalTest, EnterInAFocusedFieldSubmitsTheFieldNotTheDialog) {
    t.load();
    const SpawnedModal dialog = open({kLogin, kCancel});
    // The key table sets the focus resource directly; here the field gets its focus from a real
    // click, which also checks that the dialog lets the pointer through to its content.
    const Entity field = field_in(dialog.content);
    t.frames(2);
    // Clicking the field gives it the focus; the dialog cleared nothing.
    t.click_at(t.center_of(field));
    // The rest depends on this: without the focus in the field, Enter would press Login and the
    // next check would fail for another reason.
    ASSERT_EQ(t.world().resource<engine::ui::InputFocus>()->entity, field);

    t.keys({KeyCode::Enter});
    EXPECT_EQ(pressed.size(), 0u);
    // Escape still answers the dialog.
    t.keys({KeyCode::Escape});
    // Nothing was cleared since the Enter, so a size of one also confirms that Escape produced the
    // first press of this test.
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].button, DialogButtonId::cancel());
}

}  // namespace
}  // namespace game_ui_test
