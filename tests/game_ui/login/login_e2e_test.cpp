// The whole client, assembled as the program does it, against the loopback
// account site and TLS game server: a player types, clicks and presses keys
// through the window layer, and the log file is read afterwards.
#include "src/game_ui/login/charlist/charlist.hpp"
#include "src/game_ui/login/form/form.hpp"
#include "src/game_ui/login/title/title.hpp"
#include "src/game_ui/login/update_required/update_required.hpp"
#include "tests/game_ui/login/client_app.hpp"
#include "tests/support/account_site.hpp"
#include "tests/support/game_server.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


namespace {

using namespace login_test;
using namespace std::chrono_literals;
using game_ui::login::charlist::CharacterListDialog;
using game_ui::login::charlist::CharacterRow;
using game_ui::login::form::LoginErrorModal;
using game_ui::login::form::LoginForm;
using Route = test_support::AccountSite::Route;
using ::testing::HasSubstr;
using ::testing::Not;

// Each value is distinctive text, so finding it in a request, a message or the log means that the
// client carried it there.
constexpr const char* kEmail = "ann@example.com";
constexpr const char* kPassword = "Tr0ub4dor&3-PASSWORD-é";
constexpr const char* kSessionToken = "SESSION-TOKEN-41d8";
constexpr const char* kGameToken = "GAME-TOKEN-77c2";

// Joins the parts as they stand, without escaping, so neither may hold a quote or a backslash. The
// name auth_token with the value x gives {"auth_token":"x"}.
std::string json_string(const char* name, const char* value) {
    return std::string("{\"") + name + "\":\"" + value + "\"}";
}

// A site that knows Ann's account and this client's version.
void script_good_site(test_support::AccountSite& site) {
    // 0.2.0 is the version this client reports as its own, so the verdict leaves the login form
    // open. A higher one, such as 0.3.0, brings up the update dialog instead.
    site.script(Route::ClientVersion, {.body = R"({"version":"0.2.0","download_url":"https://velmoran.example/dl"})"});
    site.script(Route::Auth, {.body = json_string("session_token", kSessionToken)});
    // The two raw literals join into one JSON array. The ids matter beyond the list: the picked
    // character's id becomes part of the path of the game token request.
    site.script(Route::Characters, {.body = R"([{"id":7,"name":"Ann","level":12,"vocation":"Knight"},)"
                                            R"({"id":9,"name":"Bo","level":3,"vocation":"Mage"}])"});
    site.script(Route::GameToken, {.body = json_string("auth_token", kGameToken)});
}

// The assembled client, pointed at the loopback servers.
class LoopbackClient : public Client {
public:
    // The same certificate files serve both connections, so the site and the game server have to
    // be started from the TestCertificates whose files are passed here.
    LoopbackClient(const test_support::TlsFiles& files, std::string site_url, std::string game_server)
        : Client({std::move(site_url), test_support::trusting(files)},
                 {std::move(game_server), files.ca_cert.string(), 5s}) {}
    // This overload hides the inherited two-argument one, so the call has to name Client
    // explicitly to be found.
    void log_in(const std::string& password) { Client::log_in(kEmail, password); }
};

// Follows one login through its whole chain: version check, password for session token, character
// list, game token, and finally the Login message on the game server's side. The servers are
// declared before the client and so outlive it.
TEST(LoginEndToEnd, TypedLoginPickedByDoubleClickReachesTheGameServer) {
    test_support::TestCertificates certs;
    test_support::AccountSite site(certs.files());
    script_good_site(site);
    test_support::GameServer server(certs.files());
    {
        LoopbackClient c(certs.files(), site.url(), server.address());
        // Waiting for the verdict as well as the form also fixes the order of requests: the
        // version check has gone out before the login, which is why the login is looked for at
        // index 1 below.
        ASSERT_TRUE(c.update_until([&] { return c.form_ready() && c.verdict_known(); }));
        EXPECT_EQ(c.count<game_ui::login::title::LoginBackdrop>(), 1u);
        c.log_in(kPassword);
        // Checked without further waiting: the phase has to change on submitting, before the
        // character rows appear.
        EXPECT_EQ(c.phase(), LoginPhase::LoadingCharacters);

        ASSERT_TRUE(c.update_until([&] { return c.count<CharacterRow>() == 2; }));
        EXPECT_EQ(c.phase(), LoginPhase::CharacterList);
        // Index 1 relies on the query giving rows in list order; the label check below confirms
        // that this is Bo's row before it is clicked.
        const Entity second = c.all<CharacterRow>()[1];
        const Entity label = (*c.world().get<engine::Children>(second))[0];
        EXPECT_EQ(c.text_of(label), "Bo (3) \u2014 Mage");
        // No frames are run between the two clicks beyond their own, so that they count as one
        // double click on the row.
        c.click(label);
        c.click(label);

        ASSERT_TRUE(c.update_until([&] { return c.game_state() == GameState::Connecting; }));
        EXPECT_EQ(c.count<game_ui::login::title::LoginSpinner>(), 1u);
        ASSERT_TRUE(server.wait_for_received(1));
        // The game server must be given the game token, not the session token that the site issued
        // first.
        EXPECT_EQ(server.received().at(0), network::messages::ClientMessage{network::messages::Login{kGameToken}});

        const auto requests = site.requests();
        // Version, login, characters and game token make four. Only index 1 and the last are
        // looked at, so a further request in between would not break the test. The 9 in the last
        // path is Bo's id.
        ASSERT_GE(requests.size(), 4u);
        EXPECT_EQ(requests[1].path, "/api/auth");
        EXPECT_THAT(requests[1].body, HasSubstr(kEmail));
        EXPECT_EQ(requests.back().path, "/api/characters/9/token");

        const std::string log = c.log_text();
        // Finding Bo first shows that the log was really captured; on an empty text, the four
        // absence checks below would pass without proving anything.
        EXPECT_THAT(log, HasSubstr("Bo"));
        EXPECT_THAT(log, Not(HasSubstr(kPassword)));
        // The plain beginning is searched for separately, since a log that cut off or escaped the
        // rest of the password would slip past the check of the whole string.
        EXPECT_THAT(log, Not(HasSubstr("Tr0ub4dor")));
        EXPECT_THAT(log, Not(HasSubstr(kSessionToken)));
        EXPECT_THAT(log, Not(HasSubstr(kGameToken)));
    }
}

TEST(LoginEndToEnd, AWrongPasswordShowsTheErrorAndTheFormStaysUsable) {
    test_support::TestCertificates certs;
    test_support::AccountSite site(certs.files());
    script_good_site(site);
    // Replaces the good login answer scripted just above. The answer depends on the script and not
    // on the password typed, so every login gets 401 until the route is scripted again.
    site.script(Route::Auth, {.status = 401, .body = R"({"error":"invalid credentials"})"});
    test_support::GameServer server(certs.files());
    LoopbackClient c(certs.files(), site.url(), server.address());
    ASSERT_TRUE(c.update_until([&] { return c.form_ready() && c.verdict_known(); }));
    c.log_in("wrong-password");
    ASSERT_TRUE(c.update_until([&] { return c.count<LoginErrorModal>() == 1; }));
    const Entity error = c.only<LoginErrorModal>();
    EXPECT_FALSE(c.find_text(error, "Failed to authenticate").is_null());
    EXPECT_EQ(c.phase(), LoginPhase::EnterGame);
    // The error has to be dismissed before the second login, so that the typing reaches the form
    // beneath it.
    c.press(KeyCode::Enter);
    EXPECT_EQ(c.count<LoginErrorModal>(), 0u);

    site.script(Route::Auth, {.body = json_string("session_token", kSessionToken)});
    c.log_in(kPassword);
    ASSERT_TRUE(c.update_until([&] { return c.count<CharacterListDialog>() == 1; }));
}

TEST(LoginEndToEnd, AGameServerThatRefusesTheCharacterGivesLoginFailed) {
    test_support::TestCertificates certs;
    test_support::AccountSite site(certs.files());
    script_good_site(site);
    test_support::GameServer server(certs.files());
    LoopbackClient c(certs.files(), site.url(), server.address());
    ASSERT_TRUE(c.update_until([&] { return c.form_ready() && c.verdict_known(); }));
    c.log_in(kPassword);
    ASSERT_TRUE(c.update_until([&] { return c.count<CharacterListDialog>() == 1; }));
    // Enter is pressed without clicking a row, so the list must have a character selected from the
    // moment it opens.
    c.press(KeyCode::Enter);
    ASSERT_TRUE(c.update_until([&] { return c.game_state() == GameState::Connecting; }));
    // The refusal answers the Login message, so it is sent only once that message has arrived.
    ASSERT_TRUE(server.wait_for_received(1));
    server.send(network::messages::ServerMessage{network::messages::LoginError{}});
    ASSERT_TRUE(c.update_until([&] { return c.count<LoginErrorModal>() == 1; }));
    EXPECT_EQ(c.game_state(), GameState::LoginScreen);
    EXPECT_EQ(c.phase(), LoginPhase::EnterGame);
    EXPECT_FALSE(c.find_text(c.only<LoginErrorModal>(), "Login Failed").is_null());
    EXPECT_EQ(c.count<game_ui::login::title::LoginSpinner>(), 0u);
}

TEST(LoginEndToEnd, AnUnreachableSiteGivesTheConnectionErrorOverANewForm) {
    test_support::TestCertificates certs;
    test_support::GameServer server(certs.files());
    // No account site is started and nothing listens on this port, while the game server does run,
    // so the site alone is what fails.
    LoopbackClient c(certs.files(), "https://127.0.0.1:" + std::to_string(test_support::unused_loopback_port()),
             server.address());
    ASSERT_TRUE(c.update_until([&] { return c.form_ready() && c.verdict_known(); }));
    // Unreachable also counts as a known verdict and does not hold back the form; the error
    // appears only after trying to log in.
    ASSERT_TRUE(c.world().resource<VersionCheck>()->is<VersionCheck::Unreachable>());
    c.log_in(kPassword);
    ASSERT_TRUE(c.update_until([&] { return c.count<LoginErrorModal>() == 1; }));
    const Entity error = c.only<LoginErrorModal>();
    EXPECT_FALSE(c.find_text(error, "Connection Error").is_null());
    EXPECT_FALSE(c.find_text(error, "Cannot reach the Velmoran site. Try again later.").is_null());
    // The address typed by log_in is gone, which shows that the form was built anew and not merely
    // uncovered.
    EXPECT_EQ(c.world().get<engine::ui::TextInputField>(c.only<game_ui::login::form::EmailField>())->text, "");
}

TEST(LoginEndToEnd, AnOutdatedClientIsToldToUpdate) {
    test_support::TestCertificates certs;
    test_support::AccountSite site(certs.files());
    // Only the version route is scripted, because the dialog stops the client before any login.
    site.script(Route::ClientVersion, {.body = R"({"version":"0.3.0","download_url":"https://velmoran.example/dl"})"});
    test_support::GameServer server(certs.files());
    LoopbackClient c(certs.files(), site.url(), server.address());
    ASSERT_TRUE(c.update_until(
        [&] { return c.count<game_ui::login::update_required::UpdateRequiredDialog>() == 1; }));
    EXPECT_EQ(c.phase(), LoginPhase::UpdateRequired);
    EXPECT_EQ(c.count<LoginForm>(), 0u);
    // find_text compares a node's whole text, so both lines, the scripted version and address and
    // the line break must match exactly.
    EXPECT_FALSE(c.find_text(c.only<game_ui::login::update_required::UpdateRequiredDialog>(),
                             "Velmoran 0.3.0 is required; this is 0.2.0.\nDownload it from https://velmoran.example/dl")
                     .is_null());
}

}  // namespace
