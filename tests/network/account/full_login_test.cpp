/*
 * Runs one login from start-up to the first game message against a scripted account site and a
 * game server on loopback, with a real log file attached. Each step feeds the next: sign-in yields
 * the session token, that token authorises the request for the game token, and the game token must
 * arrive in the login message. The file is read only after the app is gone and the sink is
 * detached. It is then searched for traces of the steps and for the three secrets.
 */
#include "engine/log/log.hpp"
#include "src/logging/file_layer.hpp"
#include "tests/network/account/account_app.hpp"
#include "tests/support/game_server.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace account_test;
using test_support::AccountSite;
using Route = AccountSite::Route;
using ::testing::HasSubstr;
using ::testing::Not;

// These three values are distinctive enough that finding one in the log means it was leaked, not
// matched by chance.
constexpr const char* kPassword = "correct-horse-PASSWORD-7731";
constexpr const char* kSessionToken = "SESSION-TOKEN-5521";
constexpr const char* kGameToken = "GAME-TOKEN-9043";

// Raises every level back to what it was, so other tests see the default.
struct TraceLevel {
    // The old level is saved in the initialiser, before the body overwrites it.
    TraceLevel() : before(engine::log::level_for("")) { engine::log::set_level(spdlog::level::trace); }
    ~TraceLevel() { engine::log::set_level(before); }
    spdlog::level::level_enum before;
};

// Version check, sign-in with the character list, game token, and the game
// connection's first message, with every record (down to trace level) going
// to a real log file: the file shows the steps and holds no secret.
TEST(FullLoginTest, LogsEveryStepButNeverThePasswordOrATokenInTheLogFile) {
    test_support::TestCertificates certs;
    AccountSite site(certs.files());
    site.script(Route::ClientVersion, {.body = R"({"version":"0.2.0","download_url":"https://dl"})"});
    site.script(Route::Auth, {.body = std::string(R"({"session_token":")") + kSessionToken + R"("})"});
    site.script(Route::Characters, {.body = R"([{"id":7,"name":"Ann","level":12,"vocation":"Knight"}])"});
    site.script(Route::GameToken, {.body = std::string(R"({"auth_token":")") + kGameToken + R"("})"});
    test_support::GameServer server(certs.files());

    test_support::TempDir data;
    auto file = logging::open_file_layer(data / "Velmoran");
    ASSERT_NE(file, nullptr);
    engine::log::add_sink(file);
    TraceLevel trace;
    {
        // The inner block destroys the app before the log is read, so records written while it
        // shuts down are searched too.
        AccountApp a(certs.files(), site.url());
        a.app.insert_resource(
            network::systems::ConnectionSettings{server.address(), certs.files().ca_cert.string(), 5s});
        a.start();
        ASSERT_TRUE(a.update_until([&] { return !a.has<network::version::VersionCheckTask>(); }));
        ASSERT_TRUE(a.get<network::version::VersionCheck>()->is<network::version::VersionCheck::Current>());

        // The phase is set before the event so that the result meets the login screen in its
        // waiting phase.
        a.enter_phase(LoginPhase::LoadingCharacters);
        a.app.world().trigger(network::login::FetchCharacters{"ann@example.com", kPassword});
        ASSERT_TRUE(a.update_until([&] { return a.phase() == LoginPhase::CharacterList; }));

        a.enter_phase(LoginPhase::EnteringGame);
        a.app.world().trigger(network::login::GenerateLoginToken{7});
        ASSERT_TRUE(a.update_until([&] { return a.game_state() == GameState::Connecting; }));
        // Stops the test if no message came, since the next line takes element 0.
        ASSERT_TRUE(server.wait_for_received(1));
        EXPECT_EQ(server.received().at(0), network::messages::ClientMessage{network::messages::Login{kGameToken}});

        auto requests = site.requests();
        // Version check, sign-in, character list and game token make four, so index 3 is the token
        // request. Its path carries the 7 given to the event above.
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_EQ(requests[3].path, "/api/characters/7/token");
        EXPECT_EQ(requests[3].header("authorization"), std::string("Bearer ") + kSessionToken);
    }
    engine::log::remove_sink(file);

    const std::string log = test_support::read_file(data / "Velmoran" / logging::kLogFileName);
    // These positive checks give the ones after them their value: an empty log would also contain
    // no secret.
    EXPECT_THAT(log, HasSubstr("version check: Current"));
    EXPECT_THAT(log, HasSubstr("auth_and_get_characters"));
    EXPECT_THAT(log, HasSubstr("characters: "));
    EXPECT_THAT(log, HasSubstr("Ann"));
    EXPECT_THAT(log, Not(HasSubstr(kPassword)));
    EXPECT_THAT(log, Not(HasSubstr(kSessionToken)));
    EXPECT_THAT(log, Not(HasSubstr(kGameToken)));
}

}  // namespace
