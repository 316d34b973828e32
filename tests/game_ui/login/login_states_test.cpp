/*
 * Checks which login states exist for each combination of GameState and LoginPhase, and that an
 * error left for the login screen survives adding the plugin. The state tests drive a LoginApp
 * through LoginStates, whose go() requests a state and runs the frame that enters it, so each
 * check sees the settled result. The phase exists only on the login screen, while the title and
 * busy states also span Connecting. The last test builds a bare App instead, because it needs to
 * insert a resource before the plugin.
 */
#include "src/game_ui/login/plugin.hpp"
#include "src/shared/game_ui/login_states.hpp"
#include "src/game_ui/login/title/states.hpp"

#include "engine/state/state.hpp"
#include "tests/game_ui/login/login_app.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using core::GameState;
using game_ui::login::LoginPhase;
using game_ui::login::PendingLoginError;
using game_ui::login::title::LoginBusy;
using game_ui::login::title::TitleScreen;

// The login screens in the program's order: the interface plugins first,
// GameState last.
struct LoginStates {
    // The character list the account site would have sent before its phase.
    LoginStates() { a.world().insert_resource(network::login::CharacterList{{{7, "Ann", 12, "Knight"}}, "session"}); }
    template <class S>
    void go(S value) {
        a.go(value);
    }
    std::optional<LoginPhase> phase() { return a.phase(); }
    // The State<S> resource is there only while the state exists, so its presence is the answer
    // whatever value it holds.
    template <class S>
    bool present() {
        return a.world().has_resource<engine::State<S>>();
    }
    login_test::LoginApp a;
    // Bound to a member of a, so a must stay declared before it.
    engine::App& app = a.app;
};

TEST(LoginStates, PhaseExistsOnlyOnTheLoginScreenAndStartsAtTheLoginFormEachTime) {
    LoginStates s;
    EXPECT_EQ(s.phase(), std::nullopt);
    s.go(GameState::LoginScreen);
    EXPECT_EQ(s.phase(), LoginPhase::EnterGame);
    s.go(LoginPhase::CharacterList);
    EXPECT_EQ(s.phase(), LoginPhase::CharacterList);
    s.go(GameState::InGame);
    EXPECT_EQ(s.phase(), std::nullopt);
    // The phase was CharacterList when the screen was left; coming back must give EnterGame, not
    // the old value.
    s.go(GameState::LoginScreen);
    EXPECT_EQ(s.phase(), LoginPhase::EnterGame);
}

TEST(LoginStates, PhaseTitleAndBusyExistByGameStateAndPhase) {
    // The steps run in order in a single app, so each row starts from where the one above ended,
    // and reordering them changes what they test.
    struct Step {
        std::optional<GameState> game;    // requested this step, if any
        std::optional<LoginPhase> go_to;  // requested this step, if any
        std::optional<LoginPhase> phase;  // then: the phase, if it exists
        bool title;
        bool busy;
    } steps[] = {
        {std::nullopt, std::nullopt, std::nullopt, false, false},  // loading assets
        {GameState::LoginScreen, std::nullopt, LoginPhase::EnterGame, true, false},
        {std::nullopt, LoginPhase::LoadingCharacters, LoginPhase::LoadingCharacters, true, true},
        {std::nullopt, LoginPhase::CharacterList, LoginPhase::CharacterList, true, false},
        {std::nullopt, LoginPhase::UpdateRequired, LoginPhase::UpdateRequired, true, false},
        {std::nullopt, LoginPhase::EnteringGame, LoginPhase::EnteringGame, true, true},
        {GameState::Connecting, std::nullopt, std::nullopt, true, true},
        {GameState::InGame, std::nullopt, std::nullopt, false, false},
        {GameState::LoginScreen, std::nullopt, LoginPhase::EnterGame, true, false},
        {GameState::Connecting, std::nullopt, std::nullopt, true, true},
        {GameState::LoadingAssets, std::nullopt, std::nullopt, false, false},
    };
    LoginStates s;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.game    ? core::to_string(*step.game)
                     : step.go_to ? game_ui::login::to_string(*step.go_to)
                                  : "start");
        // The game state goes first, since a phase can only be requested while the login screen is
        // up.
        if (step.game) s.go(*step.game);
        if (step.go_to) s.go(*step.go_to);
        EXPECT_EQ(s.phase(), step.phase);
        EXPECT_EQ(s.present<TitleScreen>(), step.title);
        EXPECT_EQ(s.present<LoginBusy>(), step.busy);
    }
}

// The spinner must not flicker between fetching the game token and opening
// the connection.
TEST(LoginStates, GoingFromEnteringGameToConnectingKeepsLoginBusyEntered) {
    LoginStates s;
    int entered = 0, left = 0;
    // Entering the login screen starts at EnterGame, which is not busy. EnteringGame then enters
    // LoginBusy once, and Connecting derives the same state again, so neither a second entry nor
    // an exit may run.
    s.app.add_systems(engine::OnEnter(LoginBusy{}), [&entered] { ++entered; });
    s.app.add_systems(engine::OnExit(LoginBusy{}), [&left] { ++left; });
    s.go(GameState::LoginScreen);
    s.go(LoginPhase::EnteringGame);
    s.go(GameState::Connecting);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 0);
}

TEST(LoginStates, APendingErrorInsertedBeforeThePluginIsKept) {
    engine::App app;
    app.init_state(GameState::LoadingAssets);
    PendingLoginError held;
    held.set("Connection Error", "Cannot connect to the game server.");
    app.insert_resource(held);
    app.add_plugin(game_ui::login::LoginPlugin{});
    // take() hands over the error and leaves none behind, as the next check shows, so an error is
    // shown once.
    EXPECT_EQ(app.world().resource_mut<PendingLoginError>()->edit().take(), held.error);
    EXPECT_EQ(app.world().resource<PendingLoginError>()->error, std::nullopt);
}

}  // namespace
