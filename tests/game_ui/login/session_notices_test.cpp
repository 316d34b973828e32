// The notices that end play: which event, in which state and with which
// notice already open, shows what, and what dismissing each one does.
#include "src/shared/core/session.hpp"
#include "src/shared/game_ui/chat_mode.hpp"
#include "src/game_ui/notices.hpp"
#include "tests/game_ui/login/login_app.hpp"

#include <gtest/gtest.h>

namespace {

using namespace login_test;
using core::session::EndGameSession;
using core::session::SessionEndReason;
using game_ui::death::DeathModal;
using game_ui::disconnect::DisconnectedModal;
using game_ui::outdated::ClientOutdatedModal;

// The four network events the tests can inject. NoticeApp::raise turns each value into the
// matching trigger, and name() gives its text for failure traces.
enum class Event { Died, Lost, Outdated, LoginError };
// None serves twice in the table below: no notice was open beforehand, or the event adds none.
enum class Notice { None, Death, Disconnected, Outdated };

// A LoginApp brought to a chosen game state, with a record of every EndGameSession triggered in
// it. Tests raise events on it and then read the counts, the chat mode and the recorded reasons.
struct NoticeApp : LoginApp {
    explicit NoticeApp(GameState state) {
        // The capture copies the shared pointer rather than `this`. The observer lives in the app
        // of the base class, which is destroyed after the members declared here, so the list stays
        // alive as long as the observer does. The member already has its initial value when the
        // constructor body runs.
        app.add_observer([ends = ends](engine::Trigger<EndGameSession> t) { ends->push_back(t->reason); });
        // The constructor walks the states in play order and stops at the requested one.
        // LoadingAssets needs no step, and InGame goes through the character list and Connecting
        // first.
        if (state == GameState::LoadingAssets) return;
        open_character_list({{7, "Ann", 12, "Knight"}});
        if (state == GameState::LoginScreen) return;
        go(GameState::Connecting);
        // Connecting needs no further step; InGame is entered from it, as in a real login.
        if (state == GameState::InGame) go(GameState::InGame);
    }
    // Triggers the event and runs one frame, so that a test reads the counts and resources after
    // the game has reacted. Calling it twice therefore puts the two events in different frames.
    void raise(Event event) {
        switch (event) {
            case Event::Died: world().trigger(network::events::PlayerDied{}); break;
            case Event::Lost: world().trigger(network::events::ConnectionLost{}); break;
            case Event::Outdated: world().trigger(network::events::ClientOutdated{}); break;
            case Event::LoginError: world().trigger(network::events::LoginError{}); break;
        }
        update();
    }
    // Counts all three kinds together, so a case can also catch a notice of the wrong kind.
    std::size_t notices() { return count<DeathModal>() + count<DisconnectedModal>() + count<ClientOutdatedModal>(); }
    // Reasons in the order they were triggered. A duplicate end shows up as a second element.
    std::shared_ptr<std::vector<SessionEndReason>> ends = std::make_shared<std::vector<SessionEndReason>>();
    bool chat_mode() { return world().resource<game_ui::chat::state::ChatMode>()->typing; }
};

const char* name(Event e) {
    switch (e) {
        case Event::Died: return "PlayerDied";
        case Event::Lost: return "ConnectionLost";
        case Event::Outdated: return "ClientOutdated";
        case Event::LoginError: return "LoginError";
    }
    // Reached only by a value outside the enum; the switch has no default case, so compilers can
    // warn when an enumerator is missing.
    return "?";
}

// Each row opens a notice if asked, then raises one event and compares the world before and after.
// The expectations describe the change made by that event alone, not everything on screen: a
// second PlayerDied over an open death notice has `shown` None although one notice is still there.
TEST(SessionNotices, ByStateEventAndOpenNotice) {
    struct Case {
        GameState state;
        Notice open;       // raised first
        bool logout;       // LogoutRequested exists
        Event event;
        Notice shown;      // the notice this event adds
        bool ending;       // SessionEnding inserted by this event
        // Empty when no EndGameSession may be triggered at all, during setup or by the event.
        std::optional<SessionEndReason> ended;
    } cases[] = {
        {GameState::InGame, Notice::None, false, Event::Died, Notice::Death, true, std::nullopt},
        {GameState::InGame, Notice::Death, false, Event::Died, Notice::None, false, std::nullopt},
        {GameState::InGame, Notice::None, false, Event::Lost, Notice::Disconnected, true, std::nullopt},
        {GameState::InGame, Notice::Disconnected, false, Event::Lost, Notice::None, false, std::nullopt},
        {GameState::InGame, Notice::Death, false, Event::Lost, Notice::None, false, std::nullopt},
        {GameState::InGame, Notice::None, true, Event::Lost, Notice::None, false, SessionEndReason::Logout},
        {GameState::InGame, Notice::Death, true, Event::Lost, Notice::None, false, std::nullopt},
        // The outdated notice decides: no "Connection Lost" over it.
        {GameState::InGame, Notice::Outdated, false, Event::Lost, Notice::None, false, std::nullopt},
        {GameState::InGame, Notice::Outdated, true, Event::Lost, Notice::None, false, SessionEndReason::Logout},
        {GameState::InGame, Notice::None, false, Event::Outdated, Notice::Outdated, false, std::nullopt},
        {GameState::InGame, Notice::Outdated, false, Event::Outdated, Notice::None, false, std::nullopt},
        {GameState::InGame, Notice::Death, false, Event::Outdated, Notice::Outdated, false, std::nullopt},
        {GameState::InGame, Notice::None, false, Event::LoginError, Notice::None, false, std::nullopt},
        {GameState::LoginScreen, Notice::None, false, Event::Outdated, Notice::Outdated, false, std::nullopt},
        {GameState::LoadingAssets, Notice::None, false, Event::Outdated, Notice::Outdated, false, std::nullopt},
        {GameState::Connecting, Notice::None, false, Event::Outdated, Notice::Outdated, false, std::nullopt},
        {GameState::LoginScreen, Notice::None, false, Event::Died, Notice::None, false, std::nullopt},
        {GameState::LoginScreen, Notice::None, false, Event::Lost, Notice::None, false, std::nullopt},
        {GameState::LoadingAssets, Notice::None, false, Event::Lost, Notice::None, false, std::nullopt},
        {GameState::Connecting, Notice::None, false, Event::Died, Notice::None, false, std::nullopt},
        // Connecting: the way back to the login form instead (session_test).
        {GameState::Connecting, Notice::None, false, Event::Lost, Notice::None, false, std::nullopt},
    };
    for (const auto& c : cases) {
        // The enum Notice has no text form, so the trace prints its number: 0 None, 1 Death, 2
        // Disconnected, 3 Outdated.
        SCOPED_TRACE(fmt::format("{} with notice {} logout {}: {}", core::to_string(c.state), static_cast<int>(c.open),
                                 c.logout, name(c.event)));
        // A new app for each row keeps notices, resources and recorded ends from leaking into the
        // next one.
        NoticeApp a(c.state);
        if (c.open == Notice::Death) a.raise(Event::Died);
        if (c.open == Notice::Disconnected) a.raise(Event::Lost);
        if (c.open == Notice::Outdated) a.raise(Event::Outdated);
        // Opening the death or disconnected notice has already inserted SessionEnding. Taking it
        // away lets the check below tell whether the event under test inserts it again: with Death
        // open, a second Died must leave it absent.
        a.world().remove_resource<core::session::SessionEnding>();
        // Inserted after the first notice is open, since a pending logout changes what
        // ConnectionLost does: in game with no notice it ends the session with Logout instead of
        // showing one.
        if (c.logout) a.world().insert_resource(network::systems::LogoutRequested{});
        // Taken after the setup, so the later comparisons measure only what the tested event adds.
        const std::size_t before = a.notices();
        const std::size_t deaths = a.count<DeathModal>(), lost = a.count<DisconnectedModal>(),
                          outdated = a.count<ClientOutdatedModal>();
        // The player was typing in the chat when it happened.
        a.world().resource_mut<game_ui::chat::state::ChatMode>()->edit().typing = true;
        // A live text field holds the focus beforehand, so an empty focus afterwards can only come
        // from the reaction to the event.
        a.world().resource_mut<engine::ui::InputFocus>()->edit().entity = a.world().spawn(engine::ui::TextInputField{});

        a.raise(c.event);
        // The total must grow by one or stay the same. With the outdated notice over an open death
        // notice it goes from 1 to 2, because the death notice is kept.
        EXPECT_EQ(a.notices(), before + (c.shown == Notice::None ? 0 : 1));
        // The comparison adds 0 or 1 to the old count, so an existing notice must neither vanish
        // nor be doubled.
        EXPECT_EQ(a.count<DeathModal>(), deaths + (c.shown == Notice::Death));
        EXPECT_EQ(a.count<DisconnectedModal>(), lost + (c.shown == Notice::Disconnected));
        EXPECT_EQ(a.count<ClientOutdatedModal>(), outdated + (c.shown == Notice::Outdated));
        EXPECT_EQ(a.world().has_resource<core::session::SessionEnding>(), c.ending);
        // A notice that ends play ends chat mode, as does a session ended at once.
        EXPECT_EQ(a.chat_mode(), !c.ending && !c.ended);
        // A notice that ends play clears the focus so that Enter presses its Ok;
        // the outdated notice leaves it alone. (Back on the login form, its
        // error dialog clears it: see session_test.)
        if (c.state != GameState::Connecting || c.event != Event::Lost) {
            // A logout that ends the session at once has `ending` false, so in that row the focus
            // must still be set even though chat mode is off.
            EXPECT_EQ(!a.focus().is_null(), !c.ending);
        }
        // An empty record becomes an empty optional, which compares unequal to any reason.
        // Otherwise the latest reason counts.
        EXPECT_EQ(a.ends->empty() ? std::nullopt : std::optional(a.ends->back()), c.ended);
    }
}

TEST(SessionNotices, NoticeTexts) {
    struct Case {
        Event event;
        const char* title;
        // Null for the death notice, whose longer text is checked by its structure after the loop.
        const char* text;
    } cases[] = {
        {Event::Lost, "Connection Lost", "You have been disconnected from the game server."},
        {Event::Outdated, "Client Outdated", "Your client is outdated. Please update to the newest version."},
        {Event::Died, "You're dead", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        NoticeApp a(GameState::InGame);
        a.raise(c.event);
        // No other dialog was opened in this app, so the topmost one is the notice just raised.
        const Entity notice = a.topmost_dialog();
        EXPECT_FALSE(a.find_text(notice, c.title).is_null());
        if (c.text) {
            EXPECT_FALSE(a.find_text(notice, c.text).is_null());
        }
        EXPECT_FALSE(a.button(notice, "Ok").is_null());
    }
    // Two sentences, a space and a line break, then the line asking for "Ok".
    const std::string death(game_ui::death::kText);
    const auto line_break = death.find(" \n");
    // Must stop the test here: without a line break the position would be npos, and adding it to
    // begin() below would run outside the string.
    ASSERT_NE(line_break, std::string::npos);
    EXPECT_EQ(std::count(death.begin(), death.begin() + line_break, '.'), 2);
    // The search starts at the break, so an "Ok" mentioned in the sentences before it would not
    // count.
    EXPECT_NE(death.substr(line_break).find("\"Ok\""), std::string::npos);
}

// Follows a dismissal all the way: the key closes the notice, one EndGameSession carries the
// reason of that notice, and the player arrives at the character list with nothing left over.
TEST(SessionNotices, DismissingDeathOrDisconnectionEndsTheSessionOnTheCharacterList) {
    struct Case {
        Event event;
        KeyCode key;
        SessionEndReason reason;
    } cases[] = {
        {Event::Died, KeyCode::Enter, SessionEndReason::Died},
        {Event::Died, KeyCode::Escape, SessionEndReason::Died},
        {Event::Lost, KeyCode::Enter, SessionEndReason::Disconnected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.event));
        NoticeApp a(GameState::InGame);
        a.raise(c.event);
        // A connection lost behind the death notice changes nothing.
        a.raise(Event::Lost);
        // No click or focus change comes first: the notice has cleared the focus, so the key
        // reaches the dialog.
        a.press(c.key);
        // Comparing the whole list proves that exactly one end was triggered. In the death rows
        // the reason stays Died despite the connection lost meanwhile.
        EXPECT_EQ(*a.ends, std::vector<SessionEndReason>{c.reason});
        // Two frames, because the login screen first opens on its form phase and moves to the
        // character list a frame later.
        a.update(2);
        EXPECT_EQ(a.game_state(), GameState::LoginScreen);
        EXPECT_EQ(a.phase(), LoginPhase::CharacterList);
        EXPECT_EQ(a.notices(), 0u);
        // A leftover would make the next session look as if it were already ending.
        EXPECT_FALSE(a.world().has_resource<core::session::SessionEnding>());
    }
}

TEST(SessionNotices, DismissingTheOutdatedNoticeQuits) {
    for (KeyCode key : {KeyCode::Enter, KeyCode::Escape}) {
        NoticeApp a(GameState::InGame);
        a.raise(Event::Outdated);
        // The exit status is an optional: empty while the app runs, and 0 once it has been asked
        // to quit normally.
        EXPECT_FALSE(a.app.exit_status());
        a.press(key);
        EXPECT_EQ(a.app.exit_status(), 0);
        EXPECT_TRUE(a.ends->empty()) << "no session is ended first";
    }
    NoticeApp a(GameState::InGame);
    a.raise(Event::Outdated);
    // The same result by mouse, aimed at the button inside the notice rather than at any "Ok" on
    // screen.
    a.click(a.button(a.only<ClientOutdatedModal>(), "Ok"));
    EXPECT_EQ(a.app.exit_status(), 0);
}

TEST(SessionNotices, TheOutdatedNoticeOutlivesTheSession) {
    NoticeApp a(GameState::InGame);
    a.raise(Event::Outdated);
    const Entity notice = a.only<ClientOutdatedModal>();
    // Ends the session behind the notice without touching the notice itself.
    a.world().trigger(EndGameSession{SessionEndReason::Logout});
    a.update(3);
    ASSERT_EQ(a.phase(), LoginPhase::CharacterList);
    // Comparing entities shows that the notice survived the change of state, rather than being
    // removed and opened again.
    EXPECT_EQ(a.only<ClientOutdatedModal>(), notice);
    a.press(KeyCode::Enter);
    EXPECT_EQ(a.app.exit_status(), 0);
}

// Button presses are announced with the dialog they belong to, and a notice must react to its own
// only. Otherwise the Ok of an unrelated dialog would end the session.
TEST(SessionNotices, IgnoreTheButtonsOfOtherDialogs) {
    NoticeApp a(GameState::InGame);
    a.raise(Event::Died);
    const Entity other = a.world().spawn(game_ui::modal::ModalDialogRoot{});
    for (auto id : {game_ui::modal::DialogButtonId::ok(), game_ui::modal::DialogButtonId::cancel()})
        a.world().trigger(game_ui::modal::DialogButtonPressed{id, other});
    a.update();
    EXPECT_TRUE(a.ends->empty());
    EXPECT_FALSE(a.app.exit_status());
    EXPECT_EQ(a.count<DeathModal>(), 1u);
}

}  // namespace
