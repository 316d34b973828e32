#include "src/game_ui/login/plugin.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using core::GameState;
using game_ui::login::LoginPhase;
using game_ui::login::PendingLoginError;
using game_ui::login::title_screen::LoginBusy;
using game_ui::login::title_screen::TitleScreen;

struct LoginStates {
    // In the program's order: the interface plugins first, GameState last.
    LoginStates() {
        app.add_plugin(game_ui::login::LoginPlugin{});
        app.init_state(GameState::LoadingAssets);
        app.update();
    }
    void go(GameState state) {
        app.world().resource_mut<engine::PendingState<GameState>>()->edit().value = state;
        app.update();
    }
    void go(LoginPhase phase) {
        app.world().resource_mut<engine::PendingState<LoginPhase>>()->edit().value = phase;
        app.update();
    }
    std::optional<LoginPhase> phase() {
        auto* s = app.world().resource<engine::State<LoginPhase>>();
        return s ? std::optional(s->value) : std::nullopt;
    }
    template <class S>
    bool present() {
        return app.world().has_resource<engine::State<S>>();
    }
    engine::App app;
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
    s.go(GameState::LoginScreen);
    EXPECT_EQ(s.phase(), LoginPhase::EnterGame);
}

TEST(LoginStates, TitleAndBusyFollowTheGameStateAndThePhase) {
    struct Step {
        std::optional<GameState> game;
        std::optional<LoginPhase> phase;
        bool title;
        bool busy;
    } steps[] = {
        {std::nullopt, std::nullopt, false, false},  // loading assets
        {GameState::LoginScreen, std::nullopt, true, false},
        {std::nullopt, LoginPhase::LoadingCharacters, true, true},
        {std::nullopt, LoginPhase::CharacterList, true, false},
        {std::nullopt, LoginPhase::UpdateRequired, true, false},
        {std::nullopt, LoginPhase::EnteringGame, true, true},
        {GameState::Connecting, std::nullopt, true, true},
        {GameState::InGame, std::nullopt, false, false},
    };
    LoginStates s;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.game ? core::to_string(*step.game) : game_ui::login::to_string(*step.phase));
        if (step.game) s.go(*step.game);
        if (step.phase) s.go(*step.phase);
        EXPECT_EQ(s.present<TitleScreen>(), step.title);
        EXPECT_EQ(s.present<LoginBusy>(), step.busy);
    }
}

// The spinner must not flicker between fetching the game token and opening
// the connection.
TEST(LoginStates, GoingFromEnteringGameToConnectingKeepsLoginBusyEntered) {
    LoginStates s;
    int entered = 0, left = 0;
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
    EXPECT_EQ(app.world().resource_mut<PendingLoginError>()->edit().take(), held.error);
    EXPECT_EQ(app.world().resource<PendingLoginError>()->error, std::nullopt);
}

}  // namespace
