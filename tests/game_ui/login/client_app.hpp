#pragma once
// The client as main() builds it, pointed at a given account site and game
// server, with its log file in a temporary data folder. A player types,
// clicks and presses keys through the window layer; the log file can be
// read afterwards.
#include "engine/asset/asset_server.hpp"
#include "engine/log/log.hpp"
#include "src/app/assembly.hpp"
#include "src/game_ui/login/form/form.hpp"
#include "src/logging/file_layer.hpp"
#include "src/network/account_site.hpp"
#include "src/network/systems/systems.hpp"
#include "tests/game_ui/login/login_app.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace login_test {

class Client : public ScreenDriver {
public:
    Client(network::http::Site site, network::systems::ConnectionSettings game)
        : ScreenDriver(own_app_), env_("APPDATA", data_.path().string()) {
        app::assemble(own_app_, [this]() -> spdlog::sink_ptr {
            log_file_ = logging::open_file_layer(data_ / "Velmoran");
            return log_file_;
        });
        engine::log::set_level(spdlog::level::trace);
        app.insert_resource(network::AccountSite{std::move(site)});
        app.insert_resource(std::move(game));
        // A sixtieth of a second of game time per frame, however slowly the
        // frames run here, so a double click is one whatever the machine.
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{kFrameSeconds}});
    }
    ~Client() {
        engine::log::remove_sink(log_file_);
        engine::log::set_level(spdlog::level::info);
    }

    // Runs frames until `done` holds (then one more, so what it waited for
    // is laid out), or false after `timeout`.
    template <class Pred>
    bool update_until(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        update();
        return true;
    }
    bool form_ready() {
        return world().has_resource<engine::State<GameState>>() && game_state() == GameState::LoginScreen &&
               count<game_ui::login::form::EmailField>() == 1 &&
               world().resource<engine::asset::AssetServer>()->pending() == 0;
    }
    bool verdict_known() { return !world().resource<VersionCheck>()->is<VersionCheck::Pending>(); }

    // Types the e-mail address, Tab, the password, and clicks "Login".
    void log_in(const std::string& email, const std::string& password) {
        ASSERT_EQ(focus(), only<game_ui::login::form::EmailField>());
        type(email);
        press(KeyCode::Tab);
        type(password);
        click(button(only<game_ui::login::form::LoginForm>(), "Login"));
    }
    std::string log_text() {
        log_file_->flush();
        return test_support::read_file(data_ / "Velmoran" / logging::kLogFileName);
    }

private:
    engine::App own_app_;
    test_support::TempDir data_;
    test_support::ScopedEnv env_;
    std::shared_ptr<logging::FileLayer> log_file_;
};

}  // namespace login_test
