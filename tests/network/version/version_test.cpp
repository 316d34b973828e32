/*
 * Tests the version check from the text of a reply to the verdict and the log line it produces.
 * The first tests take the printed form of VersionCheck and the body decoder by themselves. The
 * rest send real requests to a scripted account site, whose certificate the client settings are
 * told to trust. A test scripts the reply, calls request_client_version, then compares the
 * verdict, the captured log lines or the requests the site recorded. A reply must be scripted
 * before the request that is to receive it.
 */
#include "src/network/version/version.hpp"

#include "tests/support/account_site.hpp"
#include "tests/support/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace network::version;
using test_support::AccountSite;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Log target that line() puts between the level and the message.
constexpr const char* kTarget = "velmoran_client::network::version";

TEST(VersionCheckDebugForm, NamesTheVariantAndQuotesOutdatedTexts) {
    EXPECT_EQ(fmt::format("{}", VersionCheck{VersionCheck::Pending{}}), "Pending");
    EXPECT_EQ(fmt::format("{}", VersionCheck{VersionCheck::Current{}}), "Current");
    EXPECT_EQ(fmt::format("{}", VersionCheck{VersionCheck::Unreachable{}}), "Unreachable");
    // The address contains a quote, which must come out escaped so that it cannot be taken for the
    // end of the field.
    EXPECT_EQ(fmt::format("{}", VersionCheck{VersionCheck::Outdated{"0.1.9", "https://dl.example/c\"x"}}),
              R"(Outdated { required: "0.1.9", download_url: "https://dl.example/c\"x" })");
    // A default-constructed check is Pending, so a value that has not been set does not read as a
    // verdict.
    EXPECT_TRUE(VersionCheck{}.is<VersionCheck::Pending>());
    // The bodies and log texts below spell out 0.2.0, so a version change has to be carried
    // through this file.
    EXPECT_EQ(CLIENT_VERSION, "0.2.0");
}

TEST(ClientVersionResponseDecode, BothMembersOnceAsStrings) {
    // An unknown member and trailing white space are accepted, and the order of the members does
    // not matter.
    auto ok = decode_client_version_response(R"({"download_url":"u","version":"0.2.0","notes":[1]} )");
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok->version, "0.2.0");
    EXPECT_EQ(ok->download_url, "u");
    // Rejected in turn: a missing address, a missing version, a repeated member, a number in place
    // of a string, text after the object, and a value that is not an object.
    for (const char* body : {R"({"version":"0.2.0"})", R"({"download_url":"u"})",
                             R"({"version":"0.2.0","download_url":"u","version":"0.2.0"})",
                             R"({"version":2,"download_url":"u"})", R"({"version":"0.2.0","download_url":"u"} 1)",
                             R"([])"}) {
        auto d = decode_client_version_response(body);
        ASSERT_FALSE(d.ok()) << body;
        EXPECT_THAT(d.error(), ::testing::HasSubstr("ClientVersionResponse"));
    }
}

class VersionRequestTest : public ::testing::Test {
protected:
    // The same limit fills both time limits of the client settings. The default of 5 s leaves room
    // for normal replies; the failure test passes 1 s so that a delayed reply runs out quickly.
    network::http::Site site_at(std::string url, std::chrono::milliseconds limit = 5s) const {
        return {std::move(url), test_support::trusting(certs.files(), limit, limit)};
    }
    std::string line(const char* level, const std::string& message) const {
        return std::string(level) + " " + kTarget + ": " + message;
    }

    // The certificates must stay declared before the site, because members are initialized in this
    // order and the site is built from their files.
    test_support::TestCertificates certs;
    AccountSite site{certs.files()};
    test_support::LogCapture log;
};

// Only status 200 with a decodable body gives a comparison, and that comparison is plain string
// equality. Neither age nor format counts: 0.3.0 is as outdated as 0.1.9, and so are "v0.2.0" and
// "0.2.0" with a trailing space. Status 201 is Unreachable even with a matching version.
TEST_F(VersionRequestTest, VerdictFollowsStatusAndBody) {
    using V = VersionCheck;
    struct Case {
        int status;
        std::string body;
        VersionCheck verdict;
    } cases[] = {
        {200, R"({"version":"0.2.0","download_url":"anything"})", {V::Current{}}},
        {200, R"({"version":"0.2.0","download_url":"x","channel":"beta","min":[1]})", {V::Current{}}},
        {200, R"({"version":"0.2.0 ","download_url":"https://dl/1"})", {V::Outdated{"0.2.0 ", "https://dl/1"}}},
        {200, R"({"version":"v0.2.0","download_url":"https://dl/2"})", {V::Outdated{"v0.2.0", "https://dl/2"}}},
        {200, R"({"version":"0.1.9","download_url":""})", {V::Outdated{"0.1.9", ""}}},
        {200, R"({"version":"0.3.0","download_url":"d"})", {V::Outdated{"0.3.0", "d"}}},
        {200, R"({"version":"0.2.0"})", {V::Unreachable{}}},
        {200, R"({"version":"0.2.0","download_url":"a","download_url":"b"})", {V::Unreachable{}}},
        {200, "<html>", {V::Unreachable{}}},
        {404, R"({"version":"0.2.0","download_url":"x"})", {V::Unreachable{}}},
        {201, R"({"version":"0.2.0","download_url":"x"})", {V::Unreachable{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        site.script(AccountSite::Route::ClientVersion, {.status = c.status, .body = c.body});
        // A new capture per case keeps the lines of earlier cases out of the exact comparison
        // below.
        test_support::LogCapture capture;
        VersionCheck verdict = request_client_version(site_at(site.url()));
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_THAT(capture.lines(),
                    ElementsAre(line("info", fmt::format("version check: {} (this client is 0.2.0)", c.verdict))));
    }
    // The site has recorded the requests of the whole table, so these checks cover every case: a
    // plain GET with no body and no credentials.
    for (const auto& r : site.requests()) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.path, "/api/client-version");
        EXPECT_EQ(r.body, "");
        EXPECT_EQ(r.header("authorization"), std::nullopt);
        EXPECT_EQ(r.header("content-type"), std::nullopt);
    }
}

TEST_F(VersionRequestTest, TrailingSlashesGiveTheSameUrl) {
    site.script(AccountSite::Route::ClientVersion, {.body = R"({"version":"0.2.0","download_url":"x"})"});
    // One scripted reply serves both requests. One slash or four, the base must be trimmed so that
    // the path has a single leading slash.
    for (std::string suffix : {"/", "////"})
        EXPECT_EQ(request_client_version(site_at(site.url() + suffix)), VersionCheck{VersionCheck::Current{}});
    for (const auto& r : site.requests()) EXPECT_EQ(r.path, "/api/client-version");
}

TEST_F(VersionRequestTest, NoAnswerOrUnreadableBodyLogsOnlyTheErrorLine) {
    const std::string url = site.url() + "/api/client-version";
    // Nothing listens on this port, so the connection itself fails and the reply scripted for this
    // case is not used.
    std::string closed = "https://127.0.0.1:" + std::to_string(test_support::unused_loopback_port());
    struct Case {
        std::string base;
        AccountSite::Reply reply;
        std::string error_start;
    } cases[] = {
        {closed, {}, "version check against " + closed + "/api/client-version failed: "},
        {site.url(), {.body = "{}", .delay_before_headers = 3s}, "version check against " + url + " failed: "},
        {site.url(), {.status = 404, .body = "{}", .delay_before_body = 3s},
         "version check against " + url + " returned 404, but the body could not be read: timed out"},
    };
    // With a limit of 1 s, both 3 s delays run out. A delay before the headers leaves no status to
    // report, while a delay before the body lets the error line name the 404 already received.
    for (const auto& c : cases) {
        site.script(AccountSite::Route::ClientVersion, c.reply);
        test_support::LogCapture capture;
        EXPECT_EQ(request_client_version(site_at(c.base, 1s)), VersionCheck{VersionCheck::Unreachable{}});
        // Exactly one line is expected, so the usual info line with the verdict must be absent.
        // Only its start is compared, which leaves the wording of the underlying error free.
        EXPECT_THAT(capture.lines(), ElementsAre(StartsWith(line("error", c.error_start))));
    }
}

TEST_F(VersionRequestTest, UntrustedCertificateIsUnreachable) {
    site.script(AccountSite::Route::ClientVersion, {.body = R"({"version":"0.2.0","download_url":"x"})"});
    // Default settings do not include the test certificates, unlike those made by site_at().
    network::http::Site production{site.url(), {}};
    EXPECT_EQ(request_client_version(production), VersionCheck{VersionCheck::Unreachable{}});
    // The connection is refused during the handshake, before a request is sent, so the site has
    // nothing to record.
    EXPECT_TRUE(site.requests().empty());
}

}  // namespace
