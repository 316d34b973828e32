// The "Enter Game" form as a player uses it: typing, Tab, the password's
// bullets, Enter and "Login", blank fields, the wait for the version
// verdict, and errors left for the form.
#include "src/game_ui/login/form/form.hpp"
#include "src/game_ui/login/form/password.hpp"
#include "src/game_ui/login/session.hpp"
#include "tests/game_ui/login/login_app.hpp"

#include <gtest/gtest.h>

namespace {

using namespace login_test;
using namespace game_ui::login::form;
using game_ui::modal::ModalDialogRoot;

// Drives the login form through typed text, keys and clicks, and reads back the focus, the field
// texts, the open dialogs, the login phase and the recorded requests. FormApp enters the login
// screen at once, which builds the form with the e-mail field focused; fill relies on that focus
// and attempt then clicks the button. A filled form moves to LoadingCharacters and leaves a
// DeferredLogin until the version verdict lets the fetch start. Errors come up as a dialog over
// the form, which takes the focus away until it is closed.
struct FormApp : LoginApp {
    FormApp() { go(GameState::LoginScreen); }
    Entity email() { return only<EmailField>(); }
    Entity password() { return only<PasswordField>(); }
    std::string text(Entity field) { return world().get<engine::ui::TextInputField>(field)->text; }
    std::size_t bullets(Entity e) { return count_chars(text_of(e)); }
    // Types into the e-mail field, then Tab, then the password.
    void fill(const std::string& email_text, const std::string& password_text) {
        if (!email_text.empty()) type(email_text);
        press(KeyCode::Tab);
        if (!password_text.empty()) type(password_text);
    }
    void attempt() { click(button(only<LoginForm>(), "Login")); }
};

TEST(LoginForm, OpensWithTheFocusOnTheEmailField) {
    FormApp a;
    const Entity form = a.only<LoginForm>();
    EXPECT_EQ(a.focus(), a.email());
    EXPECT_EQ(a.count<LoginErrorModal>(), 0u);
    EXPECT_FALSE(a.find_text(form, "Enter Game").is_null());
    EXPECT_FALSE(a.find_text(form, "Email").is_null());
    EXPECT_FALSE(a.find_text(form, "Password").is_null());
    EXPECT_EQ(a.world().get<engine::ui::TextInputStyle>(a.email())->placeholder, kEmailPlaceholder);
    // The password field draws nothing of its own.
    const auto* hidden = a.world().get<engine::ui::TextInputStyle>(a.password());
    // Zero alpha keeps the real field focusable and editable while its text, caret and selection
    // stay unseen. Separate bullet and caret nodes are drawn instead, and without this the
    // password would show beneath them.
    EXPECT_EQ(hidden->text_color.a, 0.0f);
    EXPECT_EQ(hidden->caret_color.a, 0.0f);
    EXPECT_EQ(hidden->selection_color.a, 0.0f);
}

TEST(LoginForm, TabMovesTheFocus) {
    struct Case {
        const char* name;
        int from;  // 0 none, 1 e-mail, 2 password, 3 another node
        int to;
    } cases[] = {
        {"no focus", 0, 1},
        {"from the e-mail field", 1, 2},
        {"from the password field", 2, 1},
        {"from elsewhere", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormApp a;
        // A live text field outside the form, so that the last case starts from a real node and
        // not from an empty focus.
        const Entity other = a.world().spawn(engine::ui::TextInputField{});
        const Entity nodes[] = {Entity::null(), a.email(), a.password(), other};
        // Sets the focus directly, because Tab itself is under test. The numbers in the table are
        // positions in the nodes array, with 0 for no focus.
        a.world().resource_mut<engine::ui::InputFocus>()->edit().entity = nodes[c.from];
        a.press(KeyCode::Tab);
        EXPECT_EQ(a.focus(), nodes[c.to]);
    }
}

TEST(LoginForm, TabTwiceFromTheEmailFieldReturnsToIt) {
    FormApp a;
    a.press(KeyCode::Tab);
    a.press(KeyCode::Tab);
    EXPECT_EQ(a.focus(), a.email());
}

TEST(LoginForm, PasswordShowsAsBulletsAroundItsCaret) {
    FormApp a;
    a.press(KeyCode::Tab);
    const Entity before = a.only<PasswordBulletsPre>();
    const Entity after = a.only<PasswordBulletsPost>();
    EXPECT_EQ(a.bullets(before) + a.bullets(after), 0u);
    a.type("hunte");
    EXPECT_EQ(a.bullets(before), 5u);
    EXPECT_EQ(a.bullets(after), 0u);
    // Three steps left from the end of five characters put the caret after the second, so the
    // bullets split into 2 before it and 3 after it.
    for (int i = 0; i < 3; ++i) a.press(KeyCode::Left);
    EXPECT_EQ(a.bullets(before), 2u);
    EXPECT_EQ(a.bullets(after), 3u);
    EXPECT_EQ(a.text_of(before), "\u2022\u2022");
    // Characters beyond Basic Latin are one bullet each.
    a.type("é€𝄞");
    // The new text goes in at the caret, so the count before it grows from 2 to 5 and the 3 after
    // it stay. In UTF-8 the three characters take 2, 3 and 4 bytes, so counting bytes would give
    // 11 instead.
    EXPECT_EQ(a.text(a.password()), "hué€𝄞nte");
    EXPECT_EQ(a.bullets(before), 5u);
    EXPECT_EQ(a.bullets(after), 3u);
}

TEST(LoginForm, PasswordCaretBlinksOnlyWhileThePasswordFieldHasTheFocus) {
    FormApp a;
    const Entity caret = a.only<PasswordCaret>();
    auto shown = [&] { return *a.world().get<engine::Visibility>(caret) != engine::Visibility::Hidden; };
    auto elapsed = [&] { return a.world().resource<engine::Time>()->elapsed_secs(); };
    // Runs enough frames to pass through both halves of the blink, or a caret that happened to be
    // in its dark half would pass unnoticed.
    for (int i = 0; i < 60; ++i) {
        a.update();
        EXPECT_FALSE(shown()) << "without the focus";
    }
    a.press(KeyCode::Tab);
    int on = 0, off = 0;
    for (int i = 0; i < 120; ++i) {
        a.update();
        // The place within the current second: 3.3 s gives 0.3, where the caret shows, and 3.7 s
        // gives 0.7, where it is hidden. The checks leave out 0.02 s on either side of each
        // switch, so a frame that lands on the edge cannot fail the test.
        const double r = std::fmod(elapsed(), 1.0);
        // The first half of every second of the engine's clock.
        if (r > 0.02 && r < 0.48) {
            EXPECT_TRUE(shown()) << elapsed();
        }
        if (r > 0.52 && r < 0.98) {
            EXPECT_FALSE(shown()) << elapsed();
        }
        (shown() ? on : off)++;
    }
    // Guards against a caret that never changes. Two seconds of frames should give about 60 of
    // each, and 40 leaves room for the edges.
    EXPECT_GT(on, 40);
    EXPECT_GT(off, 40);
}

TEST(LoginForm, BlankFieldsGiveTheLoginErrorAndKeepTheTexts) {
    struct Case {
        const char* name;
        std::string email, password;
        bool accepted;
    } cases[] = {
        {"both empty", "", "", false},
        {"e-mail of spaces only", "   ", "secret", false},
        {"password of no-break spaces", "ann@example.com", "\u00A0\u3000", false},
        {"empty password", "ann@example.com", "", false},
        {"spaces around both are kept", " ann@example.com ", " secret", true},
    };
    // Blank means nothing but white space, and that includes the no-break space U+00A0 and the
    // ideographic space U+3000. The test is only for blankness: accepted texts reach the fetch
    // with their outer spaces untouched, since a space can be part of a password.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormApp a;
        a.fill(c.email, c.password);
        a.attempt();
        a.update();
        if (c.accepted) {
            EXPECT_EQ(a.count<LoginErrorModal>(), 0u);
            EXPECT_EQ(a.phase(), LoginPhase::LoadingCharacters);
            ASSERT_EQ(a.requests().fetches.size(), 1u);
            EXPECT_EQ(a.requests().fetches[0].email, c.email);
            EXPECT_EQ(a.requests().fetches[0].password, c.password);
            continue;
        }
        const Entity error = a.only<LoginErrorModal>();
        EXPECT_FALSE(a.find_text(error, "Login Error").is_null());
        EXPECT_FALSE(a.find_text(error, "Please enter your email address and password.").is_null());
        EXPECT_EQ(a.topmost_dialog(), error);
        EXPECT_EQ(a.phase(), LoginPhase::EnterGame);
        // The rejected attempt leaves the same form in place, so the player can correct the texts
        // instead of typing them again.
        EXPECT_EQ(a.text(a.email()), c.email);
        EXPECT_EQ(a.text(a.password()), c.password);
        EXPECT_TRUE(a.requests().fetches.empty());
        EXPECT_TRUE(a.focus().is_null()) << "Enter must reach the dialog";
        // Tab does nothing while the error is up.
        a.press(KeyCode::Tab);
        EXPECT_TRUE(a.focus().is_null());
        // Enter presses its Ok: the dialog goes and the e-mail field has the focus.
        a.press(KeyCode::Enter);
        EXPECT_EQ(a.count<LoginErrorModal>(), 0u);
        EXPECT_EQ(a.focus(), a.email());
        EXPECT_EQ(a.phase(), LoginPhase::EnterGame);
    }
}

// Enter in the e-mail field submits the form instead of moving on to the password, so a
// half-filled form gets the error dialog.
TEST(LoginForm, EnterInTheEmailFieldAttemptsAtOnce) {
    FormApp a;
    a.type("ann@example.com");
    a.press(KeyCode::Enter);
    // The password is empty: the error, and still the form.
    EXPECT_EQ(a.count<LoginErrorModal>(), 1u);
    EXPECT_EQ(a.focus(), Entity::null());
    // Closing the dialog with the mouse must give the focus back to the e-mail field just as Enter
    // does.
    a.click(a.button(a.only<LoginErrorModal>(), "Ok"));
    EXPECT_EQ(a.count<LoginErrorModal>(), 0u);
    EXPECT_EQ(a.focus(), a.email());
}

TEST(LoginForm, EnterInThePasswordFieldSubmitsTheFilledForm) {
    FormApp a;
    a.fill("ann@example.com", "secret");
    a.press(KeyCode::Enter);
    EXPECT_EQ(a.phase(), LoginPhase::LoadingCharacters);
    EXPECT_EQ(a.count<LoginForm>(), 0u);
    // The focus must not go on pointing at a field that was removed with the form.
    EXPECT_TRUE(a.focus().is_null());
}

// An accepted attempt waits for the version verdict: the verdict when
// "Login" is pressed, and the one that settles it.
TEST(DeferredLoginTest, VerdictDecidesWhatTheAttemptDoes) {
    using V = VersionCheck;
    struct Case {
        const char* name;
        VersionCheck at_attempt;
        std::optional<VersionCheck> later;  // set after the attempt
        int checks;                         // version checks started
        bool fetched;
        LoginPhase phase;
        const char* error_title;  // the error dialog over the new form
    } cases[] = {
        {"current", V{V::Current{}}, std::nullopt, 0, true, LoginPhase::LoadingCharacters, nullptr},
        {"pending, then current", V{V::Pending{}}, V{V::Current{}}, 0, true, LoginPhase::LoadingCharacters, nullptr},
        {"unreachable starts a check that answers current", V{V::Unreachable{}}, V{V::Current{}}, 1, true,
         LoginPhase::LoadingCharacters, nullptr},
        {"unreachable again", V{V::Unreachable{}}, V{V::Unreachable{}}, 1, false, LoginPhase::EnterGame,
         "Connection Error"},
        {"pending, then outdated", V{V::Pending{}}, V{V::Outdated{"0.3.0", "https://dl"}}, 0, false,
         LoginPhase::UpdateRequired, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormApp a;
        // The verdict has to be in place before the attempt, because an unreachable site makes the
        // attempt itself start a new check.
        a.set_verdict(c.at_attempt);
        a.fill("ann@example.com", "secret");
        a.attempt();
        // The phase changes whatever the verdict is. An attempt that later fails has to come back
        // from here to EnterGame, which is why it ends on a newly built form.
        EXPECT_EQ(a.phase(), LoginPhase::LoadingCharacters);
        a.update(3);
        if (c.later) {
            // Still waiting for the verdict.
            EXPECT_TRUE(a.requests().fetches.empty());
            EXPECT_TRUE(a.world().has_resource<DeferredLogin>());
            a.set_verdict(*c.later);
            a.update(3);
        }
        // Only the unreachable cases start a check. A pending verdict is just waited for, and a
        // current one lets the fetch go ahead at once.
        EXPECT_EQ(a.requests().version_checks, c.checks);
        EXPECT_EQ(a.requests().fetches.size(), c.fetched ? 1u : 0u);
        // The waiting login holds the e-mail address and password, so it must be gone after each
        // outcome, failure and outdated client included.
        EXPECT_FALSE(a.world().has_resource<DeferredLogin>());
        EXPECT_EQ(a.phase(), c.phase);
        if (c.error_title) {
            const Entity error = a.only<LoginErrorModal>();
            EXPECT_FALSE(a.find_text(error, c.error_title).is_null());
            EXPECT_FALSE(a.find_text(error, "Cannot reach the Velmoran site. Try again later.").is_null());
            // A new, empty form under it.
            EXPECT_EQ(a.text(a.email()), "");
            EXPECT_EQ(a.text(a.password()), "");
            // Showing the error uses it up; if it stayed pending, the next form would show it
            // again.
            EXPECT_FALSE(a.pending_error());
        } else {
            EXPECT_EQ(a.count<LoginErrorModal>(), 0u);
        }
    }
}

TEST(DeferredLoginTest, ANewAttemptReplacesTheWaitingOne) {
    FormApp a;
    a.set_verdict(VersionCheck{VersionCheck::Pending{}});
    a.fill("ann@example.com", "first");
    a.attempt();
    // Goes back to the form while the first attempt is still waiting for its verdict. The form is
    // new and empty, so it has to be filled again.
    a.go(LoginPhase::EnterGame);
    a.fill("bo@example.com", "second");
    a.attempt();
    a.set_verdict(VersionCheck{VersionCheck::Current{}});
    a.update(2);
    // Exactly one fetch: the second attempt overwrote the waiting one, and the first address and
    // password are never sent.
    ASSERT_EQ(a.requests().fetches.size(), 1u);
    EXPECT_EQ(a.requests().fetches[0].email, "bo@example.com");
    EXPECT_EQ(a.requests().fetches[0].password, "second");
}

TEST(PendingError, IsShownOverANewFormAndHoldsTheKeyboard) {
    // Uses LoginApp and not FormApp, whose constructor would already have opened the login screen
    // before the error could be left for it.
    LoginApp a;
    a.world().resource_mut<game_ui::login::PendingLoginError>()->edit().set("Failed to authenticate", "Try again.");
    a.go(GameState::LoginScreen);
    const Entity form = a.only<LoginForm>();
    const Entity error = a.only<LoginErrorModal>();
    EXPECT_EQ(a.topmost_dialog(), error);
    // The higher order puts the error above the form. With the focus empty as well, Enter reaches
    // the dialog's Ok and not the e-mail field.
    EXPECT_GT(a.world().get<ModalDialogRoot>(error)->order, a.world().get<ModalDialogRoot>(form)->order);
    EXPECT_FALSE(a.find_text(error, "Failed to authenticate").is_null());
    EXPECT_FALSE(a.find_text(error, "Try again.").is_null());
    EXPECT_FALSE(a.pending_error());
    EXPECT_TRUE(a.focus().is_null());
    a.press(KeyCode::Enter);
    EXPECT_EQ(a.count<LoginErrorModal>(), 0u);
    EXPECT_EQ(a.focus(), a.only<EmailField>());
}

TEST(PendingError, WaitsWhileTheLoginScreenOpensOnTheCharacterList) {
    LoginApp a;
    a.world().insert_resource(network::login::CharacterList{{{7, "Ann", 12, "Knight"}}, "session"});
    // This resource picks the phase in which the login screen opens, so the form is skipped. The
    // list has to be inserted as well, since the character list needs it.
    a.world().insert_resource(game_ui::login::PendingLoginPhase{LoginPhase::CharacterList});
    a.world().resource_mut<game_ui::login::PendingLoginError>()->edit().set("Login Failed", "Later.");
    a.go(GameState::LoginScreen);
    EXPECT_EQ(a.count<LoginForm>(), 0u);
    EXPECT_EQ(a.count<LoginErrorModal>(), 0u);
    a.update();
    EXPECT_EQ(a.phase(), LoginPhase::CharacterList);
    EXPECT_EQ(a.count<LoginForm>(), 0u);
    // With no form to stand over, the error is neither shown nor dropped but stays pending.
    EXPECT_TRUE(a.pending_error());
}

TEST(LoginForm, LeavingThePhaseRemovesTheFormItsErrorsAndTheFocus) {
    FormApp a;
    a.attempt();  // blank: an error dialog
    ASSERT_EQ(a.count<LoginErrorModal>(), 1u);
    // The error dialog has already cleared the focus. It is set again by hand, or the last check
    // would hold even if leaving the phase did nothing about it.
    a.world().resource_mut<engine::ui::InputFocus>()->edit().entity = a.email();
    a.go(LoginPhase::LoadingCharacters);
    EXPECT_EQ(a.count<LoginForm>(), 0u);
    EXPECT_EQ(a.count<LoginErrorModal>(), 0u);
    EXPECT_EQ(a.count<EmailField>(), 0u);
    EXPECT_TRUE(a.focus().is_null());
}

}  // namespace
