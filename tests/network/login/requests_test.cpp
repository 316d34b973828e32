/*
 * Runs the two login calls against a local scripted HTTPS site: signing in to fetch the
 * characters, and requesting a game token for one character. Signing in sends the credentials,
 * takes the session token from the first answer and presents it in the second request; the game
 * token call presents a session token it is given. Tests script the routes first, make the call,
 * and then check the result, the requests the site received and the lines that were logged. A
 * failure must give its caller a generic text and put the detail in the log, without the password
 * or a token.
 */
#include "src/network/login/login.hpp"

#include "tests/support/account_site.hpp"
#include "tests/support/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace std::chrono_literals;
using namespace network::login;
using test_support::AccountSite;
using Route = AccountSite::Route;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kPassword = "pa\"ss\\w\u00f6rd-SECRET";
constexpr const char* kSessionToken = "SESSION-TOKEN-SECRET";
constexpr const char* kGameToken = "GAME-TOKEN-SECRET";
// The captured lines read level, space, this target, colon, message; lines() and error_line() both
// rely on that form.
constexpr const char* kTarget = "velmoran_client::network::login";

const std::string kCharacters =
    R"([{"id":7,"name":"Ann","level":12,"vocation":"Knight"},{"id":9,"name":"Bo","level":3,"vocation":"Druid"}])";
const std::string kAuthOk = std::string(R"({"session_token":")") + kSessionToken + R"("})";
const std::string kTokenOk = std::string(R"({"auth_token":")") + kGameToken + R"("})";

class LoginRequestsTest : public ::testing::Test {
protected:
    // One limit serves for both the wait for the response and the reading of the body, so a test
    // that shortens it can provoke either timeout.
    network::http::Site site_at(std::string url, std::chrono::milliseconds limit = 5s) const {
        return {std::move(url), test_support::trusting(certs.files(), limit, limit)};
    }
    network::http::Site site_() const { return site_at(site.url()); }

    // Keeps only the lines of the login code, so that tests can compare the whole sequence without
    // being upset by what other code logs.
    std::vector<std::string> lines() const {
        std::vector<std::string> mine;
        for (auto& l : log.lines())
            if (l.find(kTarget) != std::string::npos) mine.push_back(l);
        return mine;
    }
    std::string error_line(const std::string& message) const { return std::string("error ") + kTarget + ": " + message; }

    // Declared before the site, whose initializer reads these files.
    test_support::TestCertificates certs;
    AccountSite site{certs.files()};
    test_support::LogCapture log;
};

TEST_F(LoginRequestsTest, SignsInThenFetchesTheCharactersWithTheSessionToken) {
    site.script(Route::Auth, {.body = kAuthOk});
    site.script(Route::Characters, {.body = kCharacters});

    auto result = auth_and_get_characters(site_(), "ann@example.com", kPassword);

    // The streamed std::get is evaluated only when the assertion has failed, which is when the
    // variant holds the ErrorText.
    ASSERT_TRUE(std::holds_alternative<CharacterList>(result)) << std::get<ErrorText>(result).text;
    const auto& list = std::get<CharacterList>(result);
    EXPECT_EQ(list.session_token, kSessionToken);
    EXPECT_THAT(list.characters, ElementsAre(CharacterSummary{7, "Ann", 12, "Knight"},
                                             CharacterSummary{9, "Bo", 3, "Druid"}));

    auto received = site.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].path, "/api/auth");
    EXPECT_EQ(received[0].header("content-type"), "application/json");
    EXPECT_EQ(received[0].header("authorization"), std::nullopt);
    // Parsed before comparing, so neither the order of the members nor the style of escaping
    // matters, only the values that arrive.
    auto body = nlohmann::json::parse(received[0].body);
    EXPECT_EQ(body, (nlohmann::json{{"email", "ann@example.com"}, {"password", kPassword}}));
    EXPECT_EQ(received[1].method, "GET");
    EXPECT_EQ(received[1].path, "/api/characters");
    EXPECT_EQ(received[1].header("authorization"), std::string("Bearer ") + kSessionToken);
    EXPECT_EQ(received[1].body, "");

    // The match is exact: one line before the requests and one with the result, nothing else. The
    // second uses the list's printed form, which omits the session token.
    EXPECT_THAT(lines(), ElementsAre(std::string("info ") + kTarget + ": auth_and_get_characters",
                                     std::string("info ") + kTarget + ": characters: " + fmt::format("{}", list)));
}

TEST_F(LoginRequestsTest, TrailingSlashesGiveTheSameUrls) {
    site.script(Route::Auth, {.body = kAuthOk});
    site.script(Route::Characters, {.body = "[]"});
    for (std::string suffix : {"", "/", "///"}) {
        auto result = auth_and_get_characters(site_at(site.url() + suffix), "a", "b");
        ASSERT_TRUE(std::holds_alternative<CharacterList>(result)) << suffix;
        EXPECT_TRUE(std::get<CharacterList>(result).characters.empty());
    }
    for (const auto& r : site.requests()) EXPECT_THAT(r.path, ::testing::AnyOf("/api/auth", "/api/characters"));
    // Three suffixes with two requests each, sign-in and list, make 6.
    EXPECT_EQ(site.requests().size(), 6u);
}

TEST_F(LoginRequestsTest, StatusPlaysNoPartOnlyTheBodyDecides) {
    // Both answers carry an error status with a readable body, and the call must still succeed:
    // the status serves only for the log text when decoding fails.
    site.script(Route::Auth, {.status = 401, .body = kAuthOk});
    site.script(Route::Characters, {.status = 500, .body = kCharacters});
    auto result = auth_and_get_characters(site_(), "a", "b");
    ASSERT_TRUE(std::holds_alternative<CharacterList>(result));
    EXPECT_EQ(std::get<CharacterList>(result).characters.size(), 2u);
}

TEST_F(LoginRequestsTest, EveryFailureGivesTheGenericTextAndLogsItsDetail) {
    const std::string auth_url = site.url() + "/api/auth";
    const std::string list_url = site.url() + "/api/characters";
    // The request count shows how far the call got: 1 when the sign-in failed and the list was
    // never asked for, 2 when the list request itself went wrong. An empty characters reply marks
    // rows that should not reach it.
    struct Case {
        const char* name;
        AccountSite::Reply auth;
        AccountSite::Reply characters;
        std::string line_start;
        std::string line_detail;
        size_t requests;
    } cases[] = {
        {"401 with a body that is no AuthResponse", {.status = 401, .body = R"({"error":"bad password"})"}, {},
         "auth request to " + auth_url + " returned 401 Unauthorized, but the body could not be read: ",
         "struct AuthResponse", 1},
        {"redirect is not followed", {.status = 302, .headers = {{"location", list_url}}}, {.body = kCharacters},
         "auth request to " + auth_url + " returned 302 Found, but the body could not be read: ", "", 1},
        {"no response to the login", {.body = kAuthOk, .delay_before_headers = 3s}, {},
         "auth request to " + auth_url + " failed: ", "timed out", 1},
        {"login body too slow", {.body = kAuthOk, .delay_before_body = 3s}, {},
         "auth request to " + auth_url + " returned 200 OK, but the body could not be read: ", "timed out", 1},
        {"level 70000", {.body = kAuthOk},
         {.body = R"([{"id":1,"name":"A","level":1,"vocation":"V"},{"id":2,"name":"B","level":70000,"vocation":"V"}])"},
         "character list request to " + list_url + " returned 200 OK, but the body could not be read: ",
         "struct CharacterSummary", 2},
        {"negative id", {.body = kAuthOk}, {.body = R"([{"id":-4,"name":"A","level":1,"vocation":"V"}])"},
         "character list request to " + list_url + " returned 200 OK, but the body could not be read: ",
         "struct CharacterSummary", 2},
        {"id of 2^32", {.body = kAuthOk}, {.body = R"([{"id":4294967296,"name":"A","level":1,"vocation":"V"}])"},
         "character list request to " + list_url + " returned 200 OK, but the body could not be read: ",
         "struct CharacterSummary", 2},
        {"no response to the list", {.body = kAuthOk}, {.body = kCharacters, .delay_before_headers = 3s},
         "character list request to " + list_url + " failed: ", "timed out", 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new site for each row starts with no recorded requests, so the count compared below
        // belongs to this row alone.
        AccountSite own(certs.files());
        own.script(Route::Auth, c.auth);
        own.script(Route::Characters, c.characters);
        // The table was built with the address of the fixture's site, but the requests go to this
        // row's own one. Each expected line start contains the address once, so replacing the
        // first match is enough.
        auto url_fix = [&](std::string s) {
            auto pos = s.find(site.url());
            if (pos != std::string::npos) s.replace(pos, site.url().size(), own.url());
            return s;
        };
        test_support::LogCapture capture;
        // The 1 s limit is well below the 3 s delays, so those rows time out, while undelayed
        // answers have ample time.
        auto result = auth_and_get_characters(site_at(own.url(), 1s), "a@b", kPassword);
        ASSERT_TRUE(std::holds_alternative<ErrorText>(result));
        EXPECT_EQ(std::get<ErrorText>(result).text, "Failed to authenticate. Try again later or contact support.");
        std::vector<std::string> errors;
        // The informational line written at the start of each call is skipped; exactly one error
        // line must remain.
        for (auto& l : capture.lines())
            if (l.starts_with("error " + std::string(kTarget))) errors.push_back(l);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], StartsWith(error_line(url_fix(c.line_start))));
        // The redirect row has an empty detail, which every string contains, so there only the
        // start of the line is checked.
        EXPECT_THAT(errors[0], HasSubstr(c.line_detail));
        EXPECT_EQ(own.requests().size(), c.requests);
    }
}

TEST_F(LoginRequestsTest, UnreachableSiteFailsWithoutAResponse) {
    std::string url = "https://127.0.0.1:" + std::to_string(test_support::unused_loopback_port());
    auto result = auth_and_get_characters(site_at(url), "a", "b");
    ASSERT_TRUE(std::holds_alternative<ErrorText>(result));
    // The first line is logged before the request is tried, so it appears even when no connection
    // can be made.
    EXPECT_THAT(lines(), ElementsAre(std::string("info ") + kTarget + ": auth_and_get_characters",
                                     StartsWith(error_line("auth request to " + url + "/api/auth failed: "))));
}

// JSON cannot carry bytes that are not UTF-8: nothing is sent.
TEST_F(LoginRequestsTest, CredentialsThatAreNotUtf8AreNotSent) {
    // The byte 0xff never occurs in valid UTF-8. No route is scripted because the call has to give
    // up before sending; the log still names the URL it would have used.
    auto result = auth_and_get_characters(site_(), "a@b", "pass\xff");
    ASSERT_TRUE(std::holds_alternative<ErrorText>(result));
    EXPECT_THAT(lines(), ElementsAre(std::string("info ") + kTarget + ": auth_and_get_characters",
                                     error_line("auth request to " + site.url() +
                                                "/api/auth failed: the e-mail address or the password is not "
                                                "valid UTF-8")));
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(LoginRequestsTest, GameTokenIsRequestedForTheCharacterWithTheSessionToken) {
    site.script(Route::GameToken, {.body = kTokenOk});
    for (std::string suffix : {"", "//"}) {
        // Id 0 is a valid character and must appear in the path, not be taken for a missing
        // choice.
        auto result = request_game_token(site_at(site.url() + suffix), kSessionToken, 0);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << std::get<ErrorText>(result).text;
        EXPECT_EQ(std::get<std::string>(result), kGameToken);
    }
    for (const auto& r : site.requests()) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/api/characters/0/token");
        EXPECT_EQ(r.header("authorization"), std::string("Bearer ") + kSessionToken);
        EXPECT_EQ(r.header("content-type"), std::nullopt);
        EXPECT_EQ(r.body, "");
    }
    EXPECT_EQ(site.requests().size(), 2u);
    // Unlike signing in, a successful token request logs nothing at all, not even a line at its
    // start.
    EXPECT_TRUE(lines().empty());
}

TEST_F(LoginRequestsTest, GameTokenAnswers) {
    // As with signing in, the body decides: status 500 with a readable token succeeds, and an
    // empty token is a success too. An empty error_start means that nothing may be logged.
    struct Case {
        AccountSite::Reply reply;
        std::variant<std::string, ErrorText> expected;
        std::string error_start;
    } cases[] = {
        {{.status = 500, .body = kTokenOk}, std::string(kGameToken), ""},
        {{.body = R"({"auth_token":""})"}, std::string(), ""},
        {{.status = 403, .body = "forbidden"}, ErrorText{"Failed to connect. Try again later or contact support."},
         "Request game token returned 403 Forbidden, but the body could not be read: "},
        {{.body = kTokenOk, .delay_before_headers = 3s},
         ErrorText{"Failed to connect. Try again later or contact support."}, "Game token request failed: "},
    };
    for (auto& c : cases) {
        site.script(Route::GameToken, c.reply);
        test_support::LogCapture capture;
        // The largest 32-bit id; the path checked after the loop shows that it is written as an
        // unsigned number and does not turn into -1.
        auto result = request_game_token(site_at(site.url(), 1s), kSessionToken, 4294967295u);
        EXPECT_EQ(result, c.expected);
        if (c.error_start.empty()) {
            EXPECT_TRUE(capture.lines().empty());
        } else {
            // Counted without filtering by target, so a second line from any other code that logs
            // here would fail the test as well.
            ASSERT_EQ(capture.lines().size(), 1u);
            EXPECT_THAT(capture.lines()[0], StartsWith(error_line(c.error_start)));
        }
    }
    // The site is shared by all rows and keeps its requests, so the last entry is the final row's,
    // recorded even though its answer came too late.
    EXPECT_EQ(site.requests().back().path, "/api/characters/4294967295/token");
}

// Whatever happens, neither the password nor a token reaches a log line.
TEST_F(LoginRequestsTest, NoSecretInAnyLogLine) {
    // After the successful first row, each row puts a token where a careless error text could
    // quote it: before trailing characters, in an unclosed string, inside the site's own error
    // message, and in a record of the wrong kind.
    const std::vector<std::pair<AccountSite::Reply, AccountSite::Reply>> scripts = {
        {{.body = kAuthOk}, {.body = kCharacters}},
        {{.status = 401, .body = kAuthOk + "x"}, {}},
        {{.body = R"({"session_token":")" + std::string(kSessionToken)}, {}},
        {{.body = kAuthOk}, {.status = 401, .body = R"({"error":"token )" + std::string(kSessionToken) + "\"}"}},
        {{.body = kAuthOk}, {.body = "[" + kTokenOk + "]"}},
    };
    for (const auto& [auth, characters] : scripts) {
        site.script(Route::Auth, auth);
        site.script(Route::Characters, characters);
        site.script(Route::GameToken, {.body = kTokenOk});
        auth_and_get_characters(site_(), "ann@example.com", kPassword);
        request_game_token(site_(), kSessionToken, 7);
    }
    site.script(Route::GameToken, {.status = 400, .body = kTokenOk + "!"});
    request_game_token(site_(), kSessionToken, 7);
    auto all = log.lines();
    // Keeps the loop below from passing on an empty log. The first sign-in logs 2 lines, the four
    // failing ones 2 each, and the refused game token 1, which makes 11.
    EXPECT_GE(all.size(), 8u);
    for (const auto& line : all) {
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        // Looks for the start of the password in its escaped form, pa\"ss, which would give away a
        // quoted body cut off before the word SECRET.
        EXPECT_EQ(line.find("pa\\\"ss"), std::string::npos) << line;
    }
}

}  // namespace
