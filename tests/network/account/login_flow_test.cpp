/*
 * Drives the sign-in and game token requests frame by frame against a scripted site and checks the
 * phase, pending error, stored data and log line each answer leaves behind. Raising an event
 * starts a task held as a resource; a poller on the login screen takes its result, removes the
 * resource and requests the state change. That is why tests wait for the resource to go and then
 * run one more frame. The two tables cover single requests, and the tests after them cover
 * overlapping requests, tasks that end without a result and results arriving outside the login
 * screen.
 */
#include "tests/network/account/account_app.hpp"
#include "tests/support/network_app.hpp"
#include "tests/support/protocol/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace account_test;
using namespace network::login;
using test_support::AccountSite;
using Route = AccountSite::Route;
using ::testing::Contains;
using ::testing::StartsWith;

constexpr const char* kLoginTarget = "velmoran_client::network::login";
// Ids, levels and order are repeated in the expected list of the first case, so both must change
// together.
const std::string kCharacters =
    R"([{"id":7,"name":"Ann","level":12,"vocation":"Knight"},{"id":9,"name":"Bo","level":3,"vocation":"Druid"}])";
// The token differs from the one in the earlier list, which shows whether the stored list was
// replaced.
const std::string kAuthOk = R"({"session_token":"S-NEW"})";

// Builds a captured record's text: level, space, target, colon, message. For failures the message
// is just a beginning, because the detailed reason follows it.
std::string line(const char* level, const std::string& message) {
    return std::string(level) + " " + kLoginTarget + ": " + message;
}

// Where a request goes: the loopback site, or a port nobody listens on.
enum class Where { Site, Nobody };

class LoginFlowTest : public ::testing::Test {
protected:
    test_support::TestCertificates certs;
};

// The list held from an earlier login; a failure must leave it as it was.
CharacterList earlier_list() { return CharacterList{{{1, "Old", 5, "Sorcerer"}}, "S-OLD"}; }

TEST_F(LoginFlowTest, EachSignInAnswerEndsInItsPhaseWithItsErrorAndLogLine) {
    struct Case {
        const char* name;
        // Left empty in cases that never get a sign-in answer.
        AccountSite::Reply auth;
        AccountSite::Reply characters;
        Where where;
        // Empty: the sign-in succeeds with `characters_expected`.
        std::string error_line;
        // Read only when the sign-in succeeds; failing cases compare with the earlier list
        // instead.
        std::vector<CharacterSummary> characters_expected;
    };
    // Shared by both helpers below: an answer did arrive, but its body was incomplete or not the
    // expected JSON.
    const std::string ok_body = "but the body could not be read: ";
    // Takes the status because a 401 ends in the same message as a 200 with a bad body: what fails
    // is reading the token, and the status is merely reported.
    const auto auth_bad = [&](const std::string& url, const char* status) {
        return line("error", "auth request to " + url + "/api/auth returned " + status + ", " + ok_body);
    };
    // The status is fixed, as the failing list cases here all answer with 200.
    const auto list_bad = [&](const std::string& url) {
        return line("error", "character list request to " + url + "/api/characters returned 200 OK, " + ok_body);
    };
    // The error column holds a short key, not the text, because the site's address is known only
    // once it runs; the loop below expands the key. The slow cases wait 3 s against a limit of 500
    // ms, so they fail by timeout.
    const Case cases[] = {
        {"good answers", {.body = kAuthOk}, {.body = kCharacters}, Where::Site, "",
         {{7, "Ann", 12, "Knight"}, {9, "Bo", 3, "Druid"}}},
        {"empty character list", {.body = kAuthOk}, {.body = " [ ] "}, Where::Site, "", {}},
        {"session token missing", {.body = R"({"token":"x"})"}, {.body = kCharacters}, Where::Site, "auth 200", {}},
        {"session token twice", {.body = R"({"session_token":"a","session_token":"b"})"}, {.body = kCharacters},
         Where::Site, "auth 200", {}},
        {"session token a number", {.body = R"({"session_token":5})"}, {.body = kCharacters}, Where::Site,
         "auth 200", {}},
        {"junk after the sign-in answer", {.body = kAuthOk + "x"}, {.body = kCharacters}, Where::Site, "auth 200",
         {}},
        {"401 with an error body", {.status = 401, .body = R"({"error":"no"})"}, {}, Where::Site, "auth 401", {}},
        {"character without vocation", {.body = kAuthOk}, {.body = R"([{"id":1,"name":"A","level":1}])"},
         Where::Site, "list", {}},
        {"character name twice", {.body = kAuthOk},
         {.body = R"([{"id":1,"name":"A","name":"B","level":1,"vocation":"V"}])"}, Where::Site, "list", {}},
        {"level as text", {.body = kAuthOk}, {.body = R"([{"id":1,"name":"A","level":"1","vocation":"V"}])"},
         Where::Site, "list", {}},
        {"junk after the list", {.body = kAuthOk}, {.body = kCharacters + "]"}, Where::Site, "list", {}},
        {"no answer", {}, {}, Where::Nobody, "auth failed", {}},
        {"sign-in answer too slow", {.body = kAuthOk, .delay_before_headers = 3s}, {}, Where::Site, "auth failed", {}},
        {"list body too slow", {.body = kAuthOk}, {.body = kCharacters, .delay_before_body = 3s}, Where::Site,
         "list slow", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new site and app for each case keep requests, tasks and stored lists from carrying
        // over to the next.
        AccountSite site(certs.files());
        site.script(Route::Auth, c.auth);
        site.script(Route::Characters, c.characters);
        const std::string url = c.where == Where::Site
                                    ? site.url()
                                    : dead_site_url();
        std::string expected_line;
        if (c.error_line == "auth 200") expected_line = auth_bad(url, "200 OK");
        if (c.error_line == "auth 401") expected_line = auth_bad(url, "401 Unauthorized");
        if (c.error_line == "auth failed")
            expected_line = line("error", "auth request to " + url + "/api/auth failed: ");
        if (c.error_line == "list") expected_line = list_bad(url);
        // Gives the same line as a malformed list: the headers came in time with 200, and only the
        // body ran into the limit.
        if (c.error_line == "list slow") expected_line = list_bad(url);

        // Created before the app so that it also sees records from the first frame.
        support::protocol::LogCapture log;
        AccountApp a(certs.files(), url, 500ms);
        // Stored before the request, so a failure can be shown to leave it alone and a success to
        // replace it.
        a.app.insert_resource(earlier_list());
        a.start();
        a.enter_phase(LoginPhase::LoadingCharacters);
        a.app.world().trigger(FetchCharacters{"ann@example.com", "hunter2"});
        // No frame has run since the event, so the task must exist as soon as the event is raised.
        ASSERT_TRUE(a.has<LoginTask>());
        ASSERT_TRUE(a.settle_after<LoginTask>());

        const auto* list = a.get<CharacterList>();
        ASSERT_NE(list, nullptr);
        if (c.error_line.empty()) {
            EXPECT_EQ(a.phase(), LoginPhase::CharacterList);
            EXPECT_EQ(a.pending_error(), std::nullopt);
            EXPECT_EQ(list->characters, c.characters_expected);
            EXPECT_EQ(list->session_token, "S-NEW");
            // The expected text uses the list's own formatter, so this checks that the list is
            // logged, not how it looks.
            EXPECT_THAT(log.lines(),
                        Contains(line("info", fmt::format("characters: {}", *list))));
        } else {
            EXPECT_EQ(a.phase(), LoginPhase::EnterGame);
            // Each failing case shows the user the same title and text; only the log line tells
            // the causes apart.
            EXPECT_EQ(a.pending_error(),
                      (PendingLoginError::Error{std::string(kAuthFailedTitle), std::string(kAuthFailedText)}));
            // Matters most when sign-in succeeded and the list failed: the new session token was
            // already received, yet the old characters and the old token must both remain. The two
            // are replaced together or not at all.
            EXPECT_EQ(list->characters, earlier_list().characters);
            EXPECT_EQ(list->session_token, "S-OLD");
            EXPECT_THAT(log.lines(), Contains(StartsWith(expected_line)));
        }
        EXPECT_EQ(a.game_state(), GameState::LoginScreen);
    }
}

TEST_F(LoginFlowTest, EachTokenAnswerEndsInConnectingOrTheLoginFormWithItsErrorAndLogLine) {
    struct Case {
        const char* name;
        AccountSite::Reply token;
        Where where;
        // Empty: the game token below arrives and the client connects.
        std::string error_line;
        std::string token_expected;
    };
    // The body decides, not the status: a 403 with a token connects, while a 200 without one
    // fails. An empty token counts as present and unknown fields are ignored, but a repeated or
    // non-text token, or anything after the object, is an error.
    const Case cases[] = {
        {"good answer", {.body = R"({"auth_token":"G-1","extra":[1]})"}, Where::Site, "", "G-1"},
        {"empty token", {.body = R"({"auth_token":""})"}, Where::Site, "", ""},
        {"403 with a token body", {.status = 403, .body = R"({"auth_token":"G-2"})"}, Where::Site, "", "G-2"},
        {"token missing", {.body = R"({"token":"G"})"}, Where::Site, "200 OK", ""},
        {"token twice", {.body = R"({"auth_token":"G","auth_token":"H"})"}, Where::Site, "200 OK", ""},
        {"token a number", {.body = R"({"auth_token":1})"}, Where::Site, "200 OK", ""},
        {"junk after the answer", {.body = R"({"auth_token":"G"} x)"}, Where::Site, "200 OK", ""},
        {"403 with an error body", {.status = 403, .body = R"({"error":"no"})"}, Where::Site, "403 Forbidden", ""},
        {"no answer", {}, Where::Nobody, "failed", ""},
        {"answer too slow", {.body = R"({"auth_token":"G"})", .delay_before_headers = 3s}, Where::Site, "failed", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountSite site(certs.files());
        site.script(Route::GameToken, c.token);
        const std::string url = c.where == Where::Site
                                    ? site.url()
                                    : dead_site_url();
        // Two kinds of failure: "failed" means no answer came, and any other key is the status put
        // into the message, such as "403 Forbidden". Successful cases build this text too but
        // never compare it.
        const std::string expected_line =
            c.error_line == "failed"
                ? line("error", "Game token request failed: ")
                : line("error", "Request game token returned " + c.error_line + ", but the body could not be read: ");

        support::protocol::LogCapture log;
        AccountApp a(certs.files(), url, 500ms);
        // Entering Connecting opens the game connection: let it fail at once.
        a.app.insert_resource(dead_game_server());
        // The event names only a character, so the session token has to come from this list. The
        // list holds id 1 while the event asks for 7, which shows that the id need not be in it.
        a.app.insert_resource(earlier_list());
        a.start();
        a.enter_phase(LoginPhase::EnteringGame);
        a.app.world().trigger(GenerateLoginToken{7});
        ASSERT_TRUE(a.has<GameTokenTask>());
        ASSERT_TRUE(a.settle_after<GameTokenTask>());

        if (c.error_line.empty()) {
            EXPECT_EQ(a.game_state(), GameState::Connecting);
            // The login phase exists only within the login screen, so it disappears when the game
            // state moves to Connecting.
            EXPECT_EQ(a.phase(), std::nullopt);
            ASSERT_TRUE(a.has<network::systems::LoginCredentials>());
            EXPECT_EQ(a.get<network::systems::LoginCredentials>()->token, c.token_expected);
            EXPECT_EQ(a.pending_error(), std::nullopt);
        } else {
            EXPECT_EQ(a.game_state(), GameState::LoginScreen);
            EXPECT_EQ(a.phase(), LoginPhase::EnterGame);
            // No credentials may remain after a failure, not even partial ones.
            EXPECT_FALSE(a.has<network::systems::LoginCredentials>());
            EXPECT_EQ(a.pending_error(), (PendingLoginError::Error{std::string(kConnectFailedTitle),
                                                                   std::string(kConnectFailedText)}));
            EXPECT_THAT(log.lines(), Contains(StartsWith(expected_line)));
        }
        // Checked for both outcomes: asking for a game token leaves the stored list alone.
        EXPECT_EQ(a.get<CharacterList>()->session_token, "S-OLD");
    }
}

TEST_F(LoginFlowTest, ASecondSignInBeforeTheFirstEndsAppliesOnlyTheSecondResult) {
    AccountSite site(certs.files());
    // Long enough for the second sign-in to overtake it, yet well below the default limit of 5 s,
    // so the first answer is late rather than timed out.
    site.script(Route::Auth, {.body = R"({"session_token":"S-FIRST"})", .delay_before_headers = 1500ms});
    site.script(Route::Characters, {.body = kCharacters});
    AccountApp a(certs.files(), site.url());
    a.start();
    a.enter_phase(LoginPhase::LoadingCharacters);

    a.app.world().trigger(FetchCharacters{"ann@example.com", "first"});
    // Waiting until the first sign-in has reached the site keeps the script set next from
    // answering it.
    ASSERT_TRUE(a.update_until([&] { return site.requests().size() >= 2; }));  // version check + first sign-in
    site.script(Route::Auth, {.body = R"({"session_token":"S-SECOND"})"});
    // Raised while the first task is still pending, so its task must take the place of the first
    // one in the resource.
    a.app.world().trigger(FetchCharacters{"ann@example.com", "second"});
    ASSERT_TRUE(a.settle_after<LoginTask>());
    EXPECT_EQ(a.phase(), LoginPhase::CharacterList);
    EXPECT_EQ(a.get<CharacterList>()->session_token, "S-SECOND");

    // The first task's late answer is never taken.
    const auto late = std::chrono::steady_clock::now() + 2500ms;
    // Keeps running frames for 2.5 s, past the 1.5 s delay, so a poller would have the chance to
    // apply the late answer. The 5 s timeout only has to be longer than that.
    a.update_until([&] { return std::chrono::steady_clock::now() > late; }, 5s);
    EXPECT_EQ(a.get<CharacterList>()->session_token, "S-SECOND");
    EXPECT_FALSE(a.has<LoginTask>());
}

TEST_F(LoginFlowTest, ASecondTokenRequestBeforeTheFirstEndsAppliesOnlyTheSecondToken) {
    AccountSite site(certs.files());
    site.script(Route::GameToken, {.body = R"({"auth_token":"G-FIRST"})", .delay_before_headers = 1500ms});
    AccountApp a(certs.files(), site.url());
    a.app.insert_resource(dead_game_server());
    a.app.insert_resource(earlier_list());
    a.start();
    a.enter_phase(LoginPhase::EnteringGame);

    a.app.world().trigger(GenerateLoginToken{1});
    // The version check is the first request and the token request the second; only then may the
    // script change.
    ASSERT_TRUE(a.update_until([&] { return site.requests().size() >= 2; }));
    site.script(Route::GameToken, {.body = R"({"auth_token":"G-SECOND"})"});
    a.app.world().trigger(GenerateLoginToken{1});
    // Waits for the credentials themselves, since their arrival is the result under test.
    ASSERT_TRUE(a.update_until([&] { return a.has<network::systems::LoginCredentials>(); }));
    EXPECT_EQ(a.get<network::systems::LoginCredentials>()->token, "G-SECOND");
    EXPECT_FALSE(a.has<GameTokenTask>());
}

// A task that ends without handing back a result (here: the pool was shut
// down before it could run) is a failed request, not a stuck spinner.
TEST_F(LoginFlowTest, RequestsThatEndWithoutAResultFailLikeAnyOther) {
    // The address is never meant to be reached, because the pool that would run the requests is
    // already stopped.
    AccountApp a(certs.files(), "https://127.0.0.1:1");
    network::IoTaskPool stopped;
    stopped.pool->shutdown();
    // Inserted before start(), so that the version check of the first frame also meets the stopped
    // pool.
    a.app.insert_resource(stopped);
    a.app.insert_resource(earlier_list());
    support::protocol::LogCapture log;
    a.start();

    a.enter_phase(LoginPhase::LoadingCharacters);
    a.app.world().trigger(FetchCharacters{"ann@example.com", "pw"});
    ASSERT_TRUE(a.settle_after<LoginTask>());
    EXPECT_EQ(a.phase(), LoginPhase::EnterGame);
    EXPECT_EQ(a.pending_error(),
              (PendingLoginError::Error{std::string(kAuthFailedTitle), std::string(kAuthFailedText)}));
    EXPECT_THAT(log.lines(),
                Contains(StartsWith(line("error", "the login task ended without a result: "))));

    // The failed sign-in put the phase back to EnterGame, so it has to be set again. The error
    // expected below differs from the first, which shows that the second failure was reported on
    // its own.
    a.enter_phase(LoginPhase::EnteringGame);
    a.app.world().trigger(GenerateLoginToken{1});
    ASSERT_TRUE(a.settle_after<GameTokenTask>());
    EXPECT_EQ(a.phase(), LoginPhase::EnterGame);
    EXPECT_EQ(a.pending_error(),
              (PendingLoginError::Error{std::string(kConnectFailedTitle), std::string(kConnectFailedText)}));
    EXPECT_THAT(log.lines(),
                Contains(StartsWith(line("error", "the game token task ended without a result: "))));

    // The start-up check must also finish with an outcome instead of staying pending.
    EXPECT_TRUE(a.get<network::version::VersionCheck>()->is<network::version::VersionCheck::Unreachable>());
}

// The pollers run only on the login screen: a result that arrives elsewhere
// waits there untouched.
TEST_F(LoginFlowTest, ResultsAreCollectedOnlyOnTheLoginScreen) {
    AccountSite site(certs.files());
    site.script(Route::Auth, {.body = kAuthOk});
    site.script(Route::Characters, {.body = kCharacters});
    // Starts outside the login screen, where no login phase exists; this is why none is entered
    // before the event.
    AccountApp a(certs.files(), site.url(), 5s, GameState::InGame);
    a.start();
    a.app.world().trigger(FetchCharacters{"ann@example.com", "pw"});
    // Waits on the task directly, because waiting for the resource to go would just run into the
    // timeout here. From this point the result is ready.
    ASSERT_TRUE(a.get<LoginTask>()->task.wait_for(5s));
    // Several frames give a poller that wrongly ran here the chance to collect the finished
    // result.
    for (int i = 0; i < 3; ++i) a.app.update();
    EXPECT_TRUE(a.has<LoginTask>());
    EXPECT_FALSE(a.has<CharacterList>());
}

}  // namespace
