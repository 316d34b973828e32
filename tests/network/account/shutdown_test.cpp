#include "tests/network/account/account_app.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace account_test;
using network::login::CharacterList;
using network::login::FetchCharacters;
using network::login::GenerateLoginToken;
using test_support::AccountSite;
using Route = AccountSite::Route;

class AccountShutdownTest : public ::testing::Test {
protected:
    test_support::TestCertificates certs;
};

// Closing the client ends the I/O pool. A request still waiting for a slow
// account site must give up at once rather than hold the process open until
// the site answers or the response limit runs out.
TEST_F(AccountShutdownTest, StoppingThePoolCancelsAWaitingRequestAtOnce) {
    const std::string kVersion = R"({"version":"0.2.0","download_url":"x"})";
    struct Case {
        const char* name;
        Route slow;
        std::function<void(AccountApp&)> start;
    } cases[] = {
        {"version check at start-up", Route::ClientVersion, [](AccountApp&) {}},
        {"sign-in", Route::Auth,
         [](AccountApp& a) { a.app.world().trigger(FetchCharacters{"ann@example.com", "hunter2"}); }},
        {"game token", Route::GameToken,
         [](AccountApp& a) {
             a.app.insert_resource(CharacterList{{{7, "Ann", 12, "Knight"}}, "S-1"});
             a.app.world().trigger(GenerateLoginToken{7});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountSite site(certs.files());
        site.script(Route::ClientVersion, {.body = kVersion});
        // The site holds the answer far longer than the test waits for the
        // shutdown, and the client's limit is longer still.
        site.script(c.slow, {.body = "{}", .delay_before_headers = 20s});
        AccountApp a(certs.files(), site.url(), 60s);
        a.start();
        c.start(a);
        auto reached = [&] {
            for (const auto& r : site.requests())
                if (c.slow == Route::ClientVersion ? r.path == "/api/client-version" : r.method == "POST")
                    return true;
            return false;
        };
        ASSERT_TRUE(a.update_until(reached));

        const auto started = std::chrono::steady_clock::now();
        a.get<network::IoTaskPool>()->pool->shutdown();
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
}

}  // namespace
