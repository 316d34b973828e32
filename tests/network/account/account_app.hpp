#pragma once
// A headless app for the account-site requests as the frame sees them: the
// network plugin, the login screens' states without any screen, and the
// requests pointed at a loopback site whose CA the app trusts.
#include "engine/app/app.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/systems/ping.hpp"
#include "src/shared/game_ui/login_states.hpp"
#include "src/game_ui/login/title/states.hpp"
#include "src/network/account_site.hpp"
#include "src/network/login/tasks.hpp"
#include "src/network/plugin.hpp"
#include "src/network/systems/systems.hpp"
#include "src/network/version/systems.hpp"
#include "tests/support/account_site.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace account_test {

using namespace std::chrono_literals;
using core::GameState;
using game_ui::login::LoginPhase;
using game_ui::login::PendingLoginError;

// An account site address on which nothing listens: no answer at all.
inline std::string dead_site_url() {
    return "https://127.0.0.1:" + std::to_string(test_support::unused_loopback_port());
}

// A game server nobody runs, so that entering Connecting fails fast and stays local.
inline network::systems::ConnectionSettings dead_game_server() {
    return {"127.0.0.1:" + std::to_string(test_support::unused_loopback_port()), std::nullopt, 1s};
}

class AccountApp {
public:
    // `site_url` is where the requests go; `limit` bounds both the wait for a
    // response and the reading of its body.
    AccountApp(const test_support::TlsFiles& files, std::string site_url, std::chrono::milliseconds limit = 5s,
               GameState initial = GameState::LoginScreen) {
        app.init_state(initial);
        app.insert_resource(core::systems::PingState{});
        app.insert_resource(network::AccountSite{{std::move(site_url), test_support::trusting(files, limit, limit)}});
        // Stand-in for the login screens: their states and the pending error.
        app.add_sub_state<LoginPhase>(GameState::LoginScreen);
        app.add_computed_state<game_ui::login::title::TitleScreen>();
        app.add_computed_state<game_ui::login::title::LoginBusy>();
        app.init_resource<PendingLoginError>();
    }

    // Adds the network plugin and runs the first frame (start-up, entering
    // the initial state).
    void start() {
        app.add_plugin(network::NetworkPlugin{});
        app.update();
    }

    template <class Pred>
    bool update_until(Pred done, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            app.update();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Frames until the resource is gone, plus one for the state change its
    // poller requested.
    template <class R>
    bool settle_after() {
        if (!update_until([&] { return !has<R>(); })) return false;
        app.update();
        return true;
    }

    // As the login screens do before raising their events: the phase takes
    // effect at the next frame's transition.
    void enter_phase(LoginPhase phase) {
        app.world().resource_mut<engine::PendingState<LoginPhase>>()->edit().value = phase;
        app.update();
    }

    std::optional<LoginPhase> phase() {
        auto* s = app.world().resource<engine::State<LoginPhase>>();
        return s ? std::optional(s->value) : std::nullopt;
    }
    GameState game_state() { return app.world().resource<engine::State<GameState>>()->value; }
    std::optional<PendingLoginError::Error> pending_error() {
        return app.world().resource<PendingLoginError>()->error;
    }
    template <class R>
    bool has() {
        return app.world().has_resource<R>();
    }
    template <class R>
    R* get() {
        return app.world().resource_unmarked<R>();
    }

    engine::App app;
};

}  // namespace account_test
