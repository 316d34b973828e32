// Entering and leaving the login screen around a game session: the return
// to the character list, and the way back to the login form with an error
// when connecting fails.
#include "src/shared/core/session.hpp"
#include "src/game_ui/login/form/form.hpp"
#include "src/game_ui/login/session.hpp"
#include "src/game_ui/login/title/title.hpp"
#include "src/network/events/events.hpp"
#include "tests/game_ui/login/login_app.hpp"
#include "tests/support/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace login_test;
using core::session::EndGameSession;
using core::session::SessionEndReason;
using game_ui::login::PendingLoginError;
using game_ui::login::PendingLoginPhase;
using game_ui::login::form::LoginErrorModal;
using game_ui::login::form::LoginForm;
using ::testing::Contains;

// Two characters, so the list has more than one row; the tests here depend on the phases, not on
// the names.
const std::vector<network::login::CharacterSummary> kCharacters = {{7, "Ann", 12, "Knight"}, {9, "Bo", 3, "Mage"}};

// A game session as the login leaves it: the characters fetched, InGame.
void start_session(LoginApp& a) {
    // The list comes first because the session later returns to these characters.
    a.open_character_list(kCharacters);
    a.go(GameState::Connecting);
    a.go(GameState::InGame);
}

// The reason affects the log line, not the destination: all three must give the same sequence of
// phases.
TEST(SessionReturn, EveryEndOfASessionLandsOnTheCharacterList) {
    for (auto reason : {SessionEndReason::Logout, SessionEndReason::Disconnected, SessionEndReason::Died}) {
        SCOPED_TRACE(core::session::to_string(reason));
        LoginApp a;
        start_session(a);
        // Created once the session is running, so lines logged by the login itself are not
        // captured.
        test_support::LogCapture log;
        a.world().trigger(EndGameSession{reason});
        // Optional because a phase exists only while the login screen is the current state.
        std::vector<std::optional<LoginPhase>> phases;
        // Samples after each single frame, since running all three at once would hide the frame
        // spent on the form's phase. The third sample shows that the list stays.
        for (int i = 0; i < 3; ++i) {
            a.update();
            phases.push_back(a.phase());
        }
        // The login screen opens on the form's phase for one frame, then the list.
        EXPECT_EQ(phases, (std::vector<std::optional<LoginPhase>>{LoginPhase::EnterGame, LoginPhase::CharacterList,
                                                                  LoginPhase::CharacterList}));
        // The pending phase is used once. If it remained, a later visit to the login screen would
        // be sent to the list as well.
        EXPECT_FALSE(a.world().has_resource<PendingLoginPhase>());
        EXPECT_THAT(log.lines(), Contains(fmt::format("info velmoran_client::game_ui::login: session ended: {}",
                                                      core::session::to_string(reason))));
    }
}

TEST(SessionReturn, TwoEndsInOneFrameGiveOneReturn) {
    LoginApp a;
    start_session(a);
    int entered = 0;
    // Registered after start_session, so the entry made during login is not counted.
    a.app.add_systems(engine::OnEnter(GameState::LoginScreen), [&entered] { ++entered; });
    // No frame runs between the two triggers, so the second arrives while the first return is
    // still pending.
    a.world().trigger(EndGameSession{SessionEndReason::Died});
    a.world().trigger(EndGameSession{SessionEndReason::Disconnected});
    // Holds before any update, so the triggers themselves set the pending phase and the state
    // change follows later.
    ASSERT_TRUE(a.world().has_resource<PendingLoginPhase>());
    EXPECT_EQ(a.world().resource<PendingLoginPhase>()->phase, LoginPhase::CharacterList);
    a.update(3);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(a.phase(), LoginPhase::CharacterList);
}

TEST(SessionReturn, LeavingTheLoginScreenBeforeTheListDropsThePendingPhase) {
    LoginApp a;
    start_session(a);
    a.world().trigger(EndGameSession{SessionEndReason::Logout});
    // Exactly one frame: the login screen is open, still on the form's phase, and the list is due
    // in the next.
    a.update();
    ASSERT_EQ(a.game_state(), GameState::LoginScreen);
    // Requests the next state directly, so that leaving the screen competes with the pending move
    // to the list in the very next frame.
    a.world().resource_mut<engine::PendingState<GameState>>()->edit().value = GameState::Connecting;
    a.update();
    EXPECT_FALSE(a.world().has_resource<PendingLoginPhase>());
}

// A refused character or a failed connection while connecting goes back to
// a new login form with its error over it; in any other state these events
// change nothing here.
TEST(ConnectingErrors, ByStateAndEvent) {
    struct Case {
        GameState state;
        bool login_error;  // else ConnectionLost
        // Null in rows where the event must change nothing; the loop then checks only that no
        // error dialog exists.
        const char* title;
        const char* text;
        GameState after;
    } cases[] = {
        {GameState::Connecting, true, "Login Failed", "Your character could not be logged in. Please try again.",
         GameState::LoginScreen},
        {GameState::Connecting, false, "Connection Error", "Cannot connect to the game server.",
         GameState::LoginScreen},
        {GameState::LoginScreen, true, nullptr, nullptr, GameState::LoginScreen},
        {GameState::LoginScreen, false, nullptr, nullptr, GameState::LoginScreen},
        {GameState::InGame, true, nullptr, nullptr, GameState::InGame},
        {GameState::LoadingAssets, false, nullptr, nullptr, GameState::LoadingAssets},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", core::to_string(c.state), c.login_error ? "LoginError" : "ConnectionLost"));
        LoginApp a;
        // The conditions build on each other: InGame passes all three, Connecting the first two,
        // and LoadingAssets none, so every state is reached by its normal route.
        if (c.state != GameState::LoadingAssets) a.open_character_list(kCharacters);
        if (c.state == GameState::Connecting || c.state == GameState::InGame) a.go(GameState::Connecting);
        if (c.state == GameState::InGame) a.go(GameState::InGame);
        ASSERT_EQ(a.game_state(), c.state);
        if (c.login_error)
            a.world().trigger(network::events::LoginError{});
        else
            a.world().trigger(network::events::ConnectionLost{});
        a.update(2);
        EXPECT_EQ(a.game_state(), c.after);
        // Holds in every row: either no error was stored, or the new form has already taken it.
        EXPECT_FALSE(a.pending_error());
        if (!c.title) {
            EXPECT_EQ(a.count<LoginErrorModal>(), 0u);
            continue;
        }
        // A failed connection goes back to the form, unlike an ended session, which goes to the
        // character list.
        EXPECT_EQ(a.phase(), LoginPhase::EnterGame);
        EXPECT_EQ(a.count<LoginForm>(), 1u);
        EXPECT_EQ(a.count<game_ui::login::title::LoginSpinner>(), 0u);
        const Entity error = a.only<LoginErrorModal>();
        // The dialog must lie above the new form, or its keys and buttons would go unused.
        EXPECT_EQ(a.topmost_dialog(), error);
        EXPECT_FALSE(a.find_text(error, c.title).is_null());
        EXPECT_FALSE(a.find_text(error, c.text).is_null());
    }
}

}  // namespace
