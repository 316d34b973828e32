#include "tests/network/account/account_app.hpp"
#include "tests/support/network_app.hpp"
#include "tests/support/protocol/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

namespace network::version {
// Verdicts in failure messages by their debug form.
void PrintTo(const VersionCheck& check, std::ostream* out) { *out << fmt::format("{}", check); }
}  // namespace network::version

namespace {

using namespace account_test;
using network::version::VersionCheck;
using network::version::VersionCheckTask;
using test_support::AccountSite;
using Route = AccountSite::Route;
using ::testing::Contains;
using ::testing::StartsWith;

constexpr const char* kVersionTarget = "velmoran_client::network::version";

std::string line(const char* level, const std::string& message) {
    return std::string(level) + " " + kVersionTarget + ": " + message;
}

class VersionFlowTest : public ::testing::Test {
protected:
    test_support::TestCertificates certs;
};

const VersionCheck kCurrent{VersionCheck::Current{}};
const VersionCheck kUnreachable{VersionCheck::Unreachable{}};

// The check starts by itself in the first frame, in whatever state the client
// is (here still loading its assets).
TEST_F(VersionFlowTest, EachAnswerAtStartUpGivesItsVerdictAndLogLine) {
    struct Case {
        const char* name;
        AccountSite::Reply reply;
        bool nobody_listens;
        VersionCheck verdict;
        // The line the check ends with; "{url}" stands for the request URL.
        std::string log_start;
    };
    const std::string unreachable_info = "version check: Unreachable (this client is 0.2.0)";
    const Case cases[] = {
        {"current", {.body = R"({"version":"0.2.0","download_url":"x","more":1})"}, false, kCurrent,
         "version check: Current (this client is 0.2.0)"},
        {"outdated", {.body = R"({"download_url":"https://dl/v","version":"v0.2.0"})"}, false,
         VersionCheck{VersionCheck::Outdated{"v0.2.0", "https://dl/v"}},
         R"(version check: Outdated { required: "v0.2.0", download_url: "https://dl/v" } (this client is 0.2.0))"},
        {"download address missing", {.body = R"({"version":"0.2.0"})"}, false, kUnreachable, unreachable_info},
        {"version twice", {.body = R"({"version":"0.2.0","version":"0.2.0","download_url":"x"})"}, false,
         kUnreachable, unreachable_info},
        {"version a number", {.body = R"({"version":2,"download_url":"x"})"}, false, kUnreachable,
         unreachable_info},
        {"junk after the answer", {.body = R"({"version":"0.2.0","download_url":"x"}{})"}, false, kUnreachable,
         unreachable_info},
        {"404 with a valid body", {.status = 404, .body = R"({"version":"0.2.0","download_url":"x"})"}, false,
         kUnreachable, unreachable_info},
        {"no answer", {}, true, kUnreachable, "version check against {url} failed: "},
        {"answer too slow", {.body = "{}", .delay_before_headers = 3s}, false, kUnreachable,
         "version check against {url} failed: "},
        {"body too slow", {.body = R"({"version":"0.2.0","download_url":"x"})", .delay_before_body = 3s}, false,
         kUnreachable, "version check against {url} returned 200, but the body could not be read: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountSite site(certs.files());
        site.script(Route::ClientVersion, c.reply);
        const std::string base = c.nobody_listens
                                     ? dead_site_url()
                                     : site.url();
        std::string expected = c.log_start;
        if (auto at = expected.find("{url}"); at != std::string::npos)
            expected.replace(at, 5, base + "/api/client-version");

        support::protocol::LogCapture log;
        AccountApp a(certs.files(), base + "//", 500ms, GameState::LoadingAssets);
        a.start();
        ASSERT_TRUE(a.update_until([&] { return !a.has<VersionCheckTask>(); }));

        EXPECT_EQ(*a.get<VersionCheck>(), c.verdict);
        const char* level = c.log_start.starts_with("version check:") ? "info" : "error";
        EXPECT_THAT(log.lines(), Contains(StartsWith(line(level, expected))));
    }
}

TEST_F(VersionFlowTest, ASecondCheckBeforeTheFirstEndsKeepsPendingUntilTheSecondVerdict) {
    AccountSite site(certs.files());
    site.script(Route::ClientVersion, {.body = R"({"version":"0.1.0","download_url":"x"})",
                                       .delay_before_headers = 1000ms});
    AccountApp a(certs.files(), site.url());
    a.start();  // the start-up check: slow, and would say Outdated
    ASSERT_TRUE(a.update_until([&] { return site.requests().size() >= 1; }));
    site.script(Route::ClientVersion, {.body = R"({"version":"0.2.0","download_url":"x"})",
                                       .delay_before_headers = 4000ms});
    a.app.world().trigger(network::version::CheckVersion{});

    // The first verdict arrives in between and is dropped.
    const auto first_done = std::chrono::steady_clock::now() + 2500ms;
    a.update_until([&] { return std::chrono::steady_clock::now() > first_done; });
    EXPECT_EQ(*a.get<VersionCheck>(), VersionCheck{});
    EXPECT_TRUE(a.has<VersionCheckTask>());

    ASSERT_TRUE(a.update_until([&] { return !a.has<VersionCheckTask>(); }));
    EXPECT_EQ(*a.get<VersionCheck>(), kCurrent);
}

TEST_F(VersionFlowTest, ANewCheckDropsTheOldVerdictAndAnInsertedVerdictSurvivesTheBuild) {
    AccountSite site(certs.files());
    site.script(Route::ClientVersion, {.body = R"({"version":"0.2.0","download_url":"x"})",
                                       .delay_before_headers = 300ms});
    AccountApp a(certs.files(), site.url());
    const VersionCheck outdated{VersionCheck::Outdated{"9", "https://dl"}};
    a.app.insert_resource(outdated);
    a.app.add_plugin(network::NetworkPlugin{});
    EXPECT_EQ(*a.get<VersionCheck>(), outdated);

    a.app.update();  // the start-up check begins
    EXPECT_EQ(*a.get<VersionCheck>(), VersionCheck{});
    ASSERT_TRUE(a.update_until([&] { return !a.has<VersionCheckTask>(); }));
    EXPECT_EQ(*a.get<VersionCheck>(), kCurrent);
}

}  // namespace
