/*
 * Checks text field editing on two levels. The first test calls the editing functions straight on
 * a bare TextInputField and compares text and caret. The others put a field into an app with the
 * interface plugin, queue typed text and key presses as messages or set the focus and pointer
 * resources, run app.update() and read back what the systems left in the components. Messages take
 * effect only in the next update, so the order of queueing, updating and reading matters
 * throughout. Focus decides which field receives the keyboard, and blink tests set a fixed time
 * step to stay deterministic.
 */
#include "engine/input/button_input.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_input.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/window/window.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace engine::ui {
namespace {

using input::KeyCode;

// The caret is a byte offset into UTF-8 text, while max_chars counts characters; its default of 0
// sets no limit.
TextInputField field_of(std::string text, std::size_t caret, std::size_t max_chars = 0) {
    TextInputField f;
    f.text = std::move(text);
    f.caret = caret;
    f.max_chars = max_chars;
    return f;
}

// One row: the field before the edit, the edit itself, then the text and caret expected
// afterwards.
struct EditCase {
    const char* name;
    TextInputField start;
    std::function<void(TextInputField&)> edit;
    std::string text;
    std::size_t caret;
};

// Carets are expected in bytes. In the length case, "ab" with a limit of 4 has room for two
// characters: é takes 2 bytes and € takes 3, so x is dropped and the caret ends at 2 + 2 + 3 = 7.
// A caret set inside a character or past the end is first moved to a valid place, as 9 in "ab"
// becomes 2 before the backspace.
TEST(TextEditing, Table) {
    const EditCase cases[] = {
        {"insert at caret", field_of("ac", 1), [](auto& f) { insert_text(f, "b"); }, "abc", 2},
        {"control characters dropped", field_of("", 0), [](auto& f) { insert_text(f, "a\tb\n\x7f"); }, "ab", 2},
        {"max length cuts whole characters", field_of("ab", 2, 4), [](auto& f) { insert_text(f, "é€x"); },
         "abé€", 7},
        {"full field takes nothing", field_of("abcd", 4, 4), [](auto& f) { insert_text(f, "x"); }, "abcd", 4},
        {"backspace removes a whole character", field_of("aé", 3), delete_backward, "a", 1},
        {"backspace at start", field_of("ab", 0), delete_backward, "ab", 0},
        {"delete forward", field_of("aéb", 1), delete_forward, "ab", 1},
        {"caret inside a character is settled", field_of("é", 1), [](auto& f) { insert_text(f, "x"); }, "xé", 1},
        {"caret past the end is settled", field_of("ab", 9), delete_backward, "a", 1},
        {"select all then type replaces",
         field_of("hello", 2),
         [](auto& f) {
             apply_edit(f, TextEdit::SelectAll);
             insert_text(f, "x");
         },
         "x", 1},
        {"select all then delete empties",
         field_of("hello", 2),
         [](auto& f) {
             apply_edit(f, TextEdit::SelectAll);
             apply_edit(f, TextEdit::Delete);
         },
         "", 0},
        {"shift-left selects, backspace removes the selection",
         field_of("abc", 3),
         [](auto& f) {
             // The first move leaves the selection's fixed end at 3 and the second takes the caret
             // to 1, so the backspace removes "bc" at once instead of one character.
             move_caret(f, -1, true);
             move_caret(f, -1, true);
             delete_backward(f);
         },
         "a", 1},
        {"moving without shift collapses the selection",
         field_of("abc", 3),
         [](auto& f) {
             // With a selection, a plain move left goes to the selection's start, here 0, not one
             // character back from the caret.
             apply_edit(f, TextEdit::SelectAll);
             move_caret(f, -1, false);
         },
         "abc", 0},
    };
    for (const auto& c : cases) {
        // The rows are const, so the edit works on a copy.
        TextInputField f = c.start;
        c.edit(f);
        EXPECT_EQ(f.text, c.text) << c.name;
        EXPECT_EQ(f.caret, c.caret) << c.name;
    }
}

// An app with a single unfocused 100 × 20 field. The keyboard messages and key state are
// registered by hand because UiPlugin is the only plugin added here; tests that press the mouse
// add its button state themselves.
struct FieldApp : ::testing::Test {
    FieldApp() {
        app.add_message<window::TextInput>().add_message<window::KeyboardInput>();
        app.init_resource<input::ButtonInput<KeyCode>>();
        app.add_plugin(UiPlugin{});
        app.insert_resource(UiViewport{{200, 200}, 1.0f});
        Node n;
        n.width = Val::px(100);
        n.height = Val::px(20);
        field = app.world().spawn(n, TextInputField{});
        app.update();
    }
    TextInputField& f() { return app.world().get_mut<TextInputField>(field)->edit(); }
    // Only queues the text; the field changes in the next app.update().
    void type(std::string text) { app.world().write_message(window::TextInput{std::move(text)}); }
    // The false is the key repeat flag, so this is a fresh press.
    void key(KeyCode k) { app.world().write_message(window::KeyboardInput{k, window::ButtonState::Pressed, false, {}}); }
    // Covers the latest frame only: a submit is gone after the following update, so read this
    // before running another one.
    std::vector<TextInputSubmit> submitted() {
        std::vector<TextInputSubmit> out;
        for (const auto& e : app.world().resource<Messages<TextInputSubmit>>()->current()) out.push_back(e.message);
        return out;
    }
    App app;
    Entity field;
};

TEST_F(FieldApp, TypingReachesOnlyTheFocusedEnabledField) {
    type("lost");
    app.update();
    EXPECT_EQ(f().text, "");

    // Text typed before the focus was given is not kept for later: the result below has no "lost"
    // in it.
    app.world().resource_mut<InputFocus>()->edit().entity = field;
    type("hi");
    // Handled after "hi" of the same frame, so the caret goes from 2 to 1 and the "!" lands
    // between the letters.
    key(KeyCode::Left);
    app.update();
    type("!");
    app.update();
    EXPECT_EQ(f().text, "h!i");

    f().enabled = false;
    type("x");
    app.update();
    EXPECT_EQ(f().text, "h!i");
}

TEST_F(FieldApp, EnterSubmitsAndOptionallyEmpties) {
    app.world().resource_mut<InputFocus>()->edit().entity = field;
    type("hello");
    key(KeyCode::Enter);
    app.update();
    // Text typed in the same frame as Enter goes in before the submit.
    ASSERT_EQ(submitted().size(), 1u);
    EXPECT_EQ(submitted()[0].entity, field);
    EXPECT_EQ(submitted()[0].text, "hello");
    EXPECT_EQ(f().text, "hello");  // left in place

    // The field still holds "hello" from the first submit. The message must carry that text even
    // though the field is emptied in the same frame.
    f().clear_on_submit = true;
    key(KeyCode::NumpadEnter);
    app.update();
    EXPECT_EQ(submitted().at(0).text, "hello");
    EXPECT_EQ(f().text, "");
    EXPECT_EQ(f().caret, 0u);
}

TEST_F(FieldApp, HeldEnterSubmitsOnlyOnce) {
    app.world().resource_mut<InputFocus>()->edit().entity = field;
    type("go");
    key(KeyCode::Enter);
    app.update();
    ASSERT_EQ(submitted().size(), 1u);
    // The system's key repeat while Enter stays down is not a new submit.
    app.world().write_message(window::KeyboardInput{KeyCode::Enter, window::ButtonState::Pressed, true, {}});
    app.update();
    EXPECT_TRUE(submitted().empty());
}

TEST_F(FieldApp, QueuedEditsApplyWithoutFocus) {
    f().text = "draft";
    // Edits run in queue order, so Delete finds the whole text selected; the queue is then
    // emptied, or the edits would repeat every frame.
    app.world().get_mut<TextInputEdits>(field)->edit().queue = {TextEdit::SelectAll, TextEdit::Delete};
    app.update();
    EXPECT_EQ(f().text, "");
    EXPECT_TRUE(app.world().get<TextInputEdits>(field)->queue.empty());
}

TEST_F(FieldApp, PressingAFieldFocusesIt) {
    auto& buttons = app.world().init_resource<input::ButtonInput<input::MouseButton>>();
    // Inside the field, which lies at the window's top left corner.
    app.world().resource_mut<UiPointerInput>()->edit().position = Vec2{10, 10};
    buttons.press(input::MouseButton::Left);
    app.update();
    EXPECT_EQ(app.world().resource<InputFocus>()->entity, field);
}

// Readers of the focus (a chat line that shows its caret, a key handler that
// stands aside while a field is focused) watch it for changes.
TEST_F(FieldApp, FocusGivenByAPressIsSeenAsAChange) {
    int changes = 0;
    app.add_systems(Last, [&changes](Res<InputFocus> focus) { changes += focus.is_changed(); });
    app.update();
    // The watcher's first run can count writes made before it existed, so counting starts after
    // it. The quiet frame that follows must give 0: a focus system that wrote its resource without
    // need would wake its readers every frame.
    changes = 0;
    app.update();
    EXPECT_EQ(changes, 0);
    auto& buttons = app.world().init_resource<input::ButtonInput<input::MouseButton>>();
    app.world().resource_mut<UiPointerInput>()->edit().position = Vec2{10, 10};
    buttons.press(input::MouseButton::Left);
    app.update();
    EXPECT_EQ(app.world().resource<InputFocus>()->entity, field);
    EXPECT_EQ(changes, 1);
}

TEST_F(FieldApp, FocusIsClearedWhenItsEntityIsDespawned) {
    app.world().resource_mut<InputFocus>()->edit().entity = field;
    app.update();
    app.world().despawn(field);
    // No update has run since the despawn, so the focus is cleared by the despawn itself.
    EXPECT_FALSE(app.world().resource<InputFocus>()->is_set());

    // A focus set on an entity that is no field is dropped by the next run.
    app.world().resource_mut<InputFocus>()->edit().entity = app.world().spawn();
    app.update();
    EXPECT_FALSE(app.world().resource<InputFocus>()->is_set());
}

TEST_F(FieldApp, CaretBlinksOnlyWithFocusAndRestartsOnEdit) {
    // A fixed step per update replaces the real clock, which would make the blink depend on the
    // machine's speed.
    app.insert_resource(TimeUpdateStrategy{Seconds(0.3)});
    app.world().resource_mut<InputFocus>()->edit().entity = field;
    std::vector<bool> shown;
    // The four frames end at 0.3, 0.6, 0.9 and 1.2 s; the last is 0.2 s into the second period, so
    // the caret shows again.
    for (int i = 0; i < 4; ++i) {
        app.update();
        shown.push_back(app.world().get<TextInputCaret>(field)->visible);
    }
    // 0.5 s on, 0.5 s off, in steps of 0.3 s.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, true}));
    // Without an edit the next step would reach 1.5 s, where an off half begins; the edit restarts
    // the blink instead.
    type("a");
    app.update();
    EXPECT_TRUE(app.world().get<TextInputCaret>(field)->visible);
    // At 0.3 s after the edit the blink would still be on, so it is the lost focus that hides the
    // caret.
    app.world().resource_mut<InputFocus>()->edit().entity = Entity::null();
    app.update();
    EXPECT_FALSE(app.world().get<TextInputCaret>(field)->visible);
}

// The window reports a typed letter twice: as text and as the press of its
// key. The key that edits nothing must not undo the edit the text made.
TEST_F(FieldApp, TypingWithTheLettersKeyPressCountsAsAnEdit) {
    app.insert_resource(TimeUpdateStrategy{Seconds(0.3)});
    app.world().resource_mut<InputFocus>()->edit().entity = field;
    bool field_changed = false;
    app.add_systems(Last, [&](Query<Entity, Changed<TextInputField>> changed) {
        // Reset on each run, so the flag speaks of the latest frame only.
        field_changed = false;
        for (Entity e : changed) field_changed = field_changed || e == field;
    });
    for (int i = 0; i < 2; ++i) app.update();
    ASSERT_FALSE(app.world().get<TextInputCaret>(field)->visible);  // 0.6 s: the blink is off
    type("a");
    key(KeyCode::A);
    app.update();
    EXPECT_EQ(f().text, "a");
    EXPECT_TRUE(field_changed);
    // Exactly 0, not 0.3: the frame that makes the edit does not add its own time step.
    EXPECT_EQ(app.world().get<TextInputCaret>(field)->since_edit, 0.0f);
    EXPECT_TRUE(app.world().get<TextInputCaret>(field)->visible);
}

// A field shown as interface text: its placeholder while empty, then what
// is typed, each in its colour, in a span whose size stays the program's;
// a frame without edits leaves the text untouched (no new layout).
TEST_F(FieldApp, TextFieldShowsItsTextOrPlaceholderInItsSpan) {
    TextInputStyle style;
    style.placeholder = "Name";
    style.placeholder_color = render::Color::linear(0.5f, 0.5f, 0.5f);
    style.text_color = render::Color::linear(1, 0, 0);
    text::Text shown;
    // The program supplies one section with a size; its text and colour are filled in from the
    // field and its style.
    shown.sections.emplace_back().size = 14;
    const Entity named = app.world().spawn(Node{}, TextInputField{}, style, UiText{}, shown);
    int changes = 0;
    app.add_systems(Last, [&changes](Query<Entity, Changed<text::Text>> q) {
        // Starts over each frame, so it holds how many Text components changed in the latest one.
        changes = 0;
        q.for_each([&changes](Entity) { ++changes; });
    });
    // Returns a copy of the section, so it has to be called again after each update.
    const auto span = [&] { return app.world().get<text::Text>(named)->sections.at(0); };

    app.update();
    EXPECT_EQ(span().text, "Name");
    EXPECT_EQ(span().color, (text::Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(span().size, 14);

    app.world().resource_mut<InputFocus>()->edit().entity = named;
    type("Bo");
    app.update();
    EXPECT_EQ(span().text, "Bo");
    EXPECT_EQ(span().color, (text::Color{1, 0, 0, 1}));
    EXPECT_EQ(changes, 1);
    app.update();
    EXPECT_EQ(changes, 0);

    // Both presses arrive in one frame and both count: "Bo" becomes "B", then empty, which brings
    // the placeholder back although the field keeps the focus.
    key(KeyCode::Backspace);
    key(KeyCode::Backspace);
    app.update();
    EXPECT_EQ(span().text, "Name");
    // The field without UiText keeps no text of its own.
    EXPECT_EQ(app.world().get<text::Text>(field), nullptr);
}

}  // namespace
}  // namespace engine::ui
