#pragma once
// A headless app with the network plugin for tests of the game connection:
// every server event, ConnectionLost and ClientOutdated are recorded with the
// frame in which they arrived.
#include "engine/app/app.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/systems/ping.hpp"
#include "src/shared/game_ui/login_states.hpp"
#include "src/network/account_site.hpp"
#include "src/network/events/events.hpp"
#include "src/network/plugin.hpp"
#include "src/network/systems/systems.hpp"
#include "tests/support/protocol/log_capture.hpp"
#include "tests/support/protocol/samples.hpp"
#include "tests/support/account_site.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// The filled-in sample server message of kind T.
template <class T>
T server_sample() {
    for (auto& m : support::protocol::server_samples()) {
        if (auto* found = std::get_if<T>(&m)) return std::move(*found);
    }
    return T{};
}

struct RecordedEvent {
    int frame;
    std::string name;
    // Whether LogoutRequested existed when the event was delivered.
    bool logout_pending;
};

class NetworkApp {
public:
    explicit NetworkApp(std::optional<network::systems::ConnectionSettings> settings,
                        core::GameState initial = core::GameState::LoginScreen)
        : log_(std::make_shared<Log>()) {
        app.init_state(initial);
        app.insert_resource(core::systems::PingState{});
        if (settings) app.insert_resource(std::move(*settings));
        // What the login screens provide, and an account site on a dead
        // loopback port: the start-up version check fails at once and never
        // leaves the machine.
        app.insert_resource(game_ui::login::PendingLoginError{});
        app.insert_resource(network::AccountSite{
            {"https://127.0.0.1:" + std::to_string(unused_loopback_port()), network::http::Settings{}}});
        app.add_plugin(network::NetworkPlugin{});
#define VELMORAN_RECORD_EVENT(Event, Message) record<network::events::Event>(#Event);
        VELMORAN_SERVER_EVENTS(VELMORAN_RECORD_EVENT)
#undef VELMORAN_RECORD_EVENT
        record<network::events::ShowFloatingText>("ShowFloatingText");
        record<network::events::ConnectionLost>("ConnectionLost");
        record<network::events::ClientOutdated>("ClientOutdated");
    }

    engine::App app;

    void update() {
        ++log_->frame;
        app.update();
    }

    // Stores the token and enters Connecting in the next frame, as the game
    // token step does.
    void start_connecting(const std::string& token) {
        app.world().insert_resource(network::systems::LoginCredentials{token});
        set_state(core::GameState::Connecting);
        update();
    }

    void set_state(core::GameState state) {
        app.world().resource_mut<engine::PendingState<core::GameState>>()->edit().value = state;
    }

    template <class Pred>
    bool update_until(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool update_until_event(const std::string& name, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return update_until([&] { return count(name) > 0; }, timeout);
    }

    const std::vector<RecordedEvent>& events() const { return log_->events; }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : log_->events) out.push_back(e.name);
        return out;
    }

    std::size_t count(const std::string& name) const {
        return static_cast<std::size_t>(std::count_if(log_->events.begin(), log_->events.end(),
                                                      [&](const RecordedEvent& e) { return e.name == name; }));
    }

    const RecordedEvent* find(const std::string& name) const {
        for (const auto& e : log_->events) {
            if (e.name == name) return &e;
        }
        return nullptr;
    }

    bool connected() { return app.world().has_resource<network::systems::ConnectionState>(); }
    int frame() const { return log_->frame; }

private:
    struct Log {
        int frame = 0;
        std::vector<RecordedEvent> events;
    };

    template <class E>
    void record(std::string name) {
        app.add_observer([log = log_, name](engine::Trigger<E>, engine::OptRes<network::systems::LogoutRequested> l) {
            log->events.push_back({log->frame, name, static_cast<bool>(l)});
        });
    }

    std::shared_ptr<Log> log_;
};

}  // namespace test_support
