/*
 * Runs the HTTP client against a local HTTPS site whose answers each test scripts beforehand, then
 * checks what the client returned and often what the site received. The fixture makes
 * certificates, starts the site with them and gives the same files to the client's settings, so
 * trust fails only where a test changes those settings. An answer with an error status still
 * counts as a response; getting none yields an error text, and a body that fails after the status
 * arrived is reported inside the response. The last tests need no site and check the configured
 * settings, the status text and the trimming of URLs.
 */
#include "src/network/http/client.hpp"

#include "src/config/client_config.hpp"
#include "tests/support/account_site.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

namespace {

using namespace std::chrono_literals;
using network::http::Client;
using network::http::Method;
using network::http::Request;
using network::http::Response;
using network::http::Settings;
using test_support::AccountSite;

class HttpClientTest : public ::testing::Test {
protected:
    // Both limits default to 5 s, far more than an undelayed local answer needs, so tests that are
    // not about time do not run into them. A timeout test lowers one limit and leaves the other
    // high, which shows which of the two fired.
    Settings trusting(std::chrono::milliseconds response = 5s, std::chrono::milliseconds body = 5s) const {
        return test_support::trusting(certs.files(), response, body);
    }
    Request get(std::string path) const { return Request{Method::Get, site.url() + path, {}, std::nullopt}; }

    // Must stay declared before the site: members are constructed in this order, and the site's
    // initializer already reads these files.
    test_support::TestCertificates certs;
    AccountSite site{certs.files()};
};

// ADD_FAILURE marks the test as failed without stopping it, so the caller continues with a default
// Response instead of dereferencing an empty result.
Response response_of(const engine::Expected<Response>& r) {
    if (!r) ADD_FAILURE() << "no response: " << r.error();
    return r ? *r : Response{};
}

// The reverse of response_of: an unexpected response fails the test and gives an empty text, so
// callers that look for a word in the reason fail as well.
std::string failure_of(const engine::Expected<Response>& r) {
    if (!r) return r.error();
    ADD_FAILURE() << "unexpected response with status " << r->status;
    return {};
}

TEST_F(HttpClientTest, ReturnsStatusAndBodyOfAnyStatus) {
    // An error status and a body that is not JSON together show that the client neither turns the
    // status into a failure nor interprets the body.
    site.script(AccountSite::Route::ClientVersion, {.status = 401, .body = "not json at all"});
    Client client(trusting());
    Response r = response_of(client.send(get("/api/client-version")));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body, "not json at all");
    EXPECT_FALSE(r.body_error);
}

TEST_F(HttpClientTest, SendsOnlyTheCallersHeadersBesidesProtocolOnes) {
    site.script(AccountSite::Route::Auth, {.body = "{}"});
    site.script(AccountSite::Route::GameToken, {.body = "{}"});
    Client client(trusting());
    response_of(client.send(Request{Method::Post, site.url() + "/api/auth",
                                    {{"content-type", "application/json"}}, std::string(R"({"a":1})")}));
    response_of(client.send(Request{Method::Post, site.url() + "/api/characters/3/token",
                                    {{"authorization", "Bearer abc"}}, std::nullopt}));

    auto received = site.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, R"({"a":1})");
    EXPECT_EQ(received[0].header("content-type"), "application/json");
    EXPECT_EQ(received[1].body, "");
    EXPECT_EQ(received[1].header("authorization"), "Bearer abc");
    EXPECT_EQ(received[1].header("content-type"), std::nullopt) << "a bodiless POST claims no form encoding";
    // The first three are headers the HTTP layer may add on its own, the other two are those
    // passed in above. The comparison is exact, so any further header, such as a user agent, fails
    // the test.
    const std::set<std::string> allowed = {"host", "accept", "content-length", "content-type", "authorization"};
    for (const auto& request : received)
        for (const auto& [name, value] : request.headers) EXPECT_TRUE(allowed.count(name)) << name << ": " << value;
}

TEST_F(HttpClientTest, RedirectIsReturnedNotFollowed) {
    site.script(AccountSite::Route::Auth,
                {.status = 302, .body = "", .headers = {{"location", site.url() + "/api/client-version"}}});
    // The redirect's target is a working route on the same site, so a client that followed it
    // would come back with "followed" and leave a second recorded request.
    site.script(AccountSite::Route::ClientVersion, {.body = "followed"});
    Client client(trusting());
    Response r = response_of(
        client.send(Request{Method::Post, site.url() + "/api/auth", {}, std::string("secret")}));
    EXPECT_EQ(r.status, 302);
    EXPECT_EQ(site.requests().size(), 1u);
}

TEST_F(HttpClientTest, SlowResponseTimesOutAsNoResponse) {
    site.script(AccountSite::Route::ClientVersion, {.body = "late", .delay_before_headers = 3s});
    Client client(trusting(300ms, 5s));
    auto started = std::chrono::steady_clock::now();
    std::string why = failure_of(client.send(get("/api/client-version")));
    // The bound lies between the 300 ms limit and the 3 s delay: a client that sat out the delay
    // would need at least 3 s and fail here, while a slow machine still has 1.7 s to spare.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(why, "timed out after 300 ms waiting for the response");
}

TEST_F(HttpClientTest, SlowBodyTimesOutAfterTheStatusArrived) {
    site.script(AccountSite::Route::ClientVersion, {.status = 200, .body = "late", .delay_before_body = 3s});
    Client client(trusting(5s, 300ms));
    auto started = std::chrono::steady_clock::now();
    // Unlike a late status, a late body does not lose the answer: the result is still a Response,
    // with its status kept and the reason in body_error.
    Response r = response_of(client.send(get("/api/client-version")));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body_error, "timed out after 300 ms reading the body") << r.body;
}

// Each limit covers its own phase: a response whose wait and body each stay
// under their limit succeeds even though the sum exceeds either limit.
TEST_F(HttpClientTest, TheTwoLimitsAreMeasuredSeparately) {
    site.script(AccountSite::Route::ClientVersion,
                {.body = "in time", .delay_before_headers = 900ms, .delay_before_body = 900ms});
    // The waits add up to 1800 ms, over the 1600 ms limit, so one clock running across both phases
    // would time out. Each wait alone leaves 700 ms of slack.
    Client client(trusting(1600ms, 1600ms));
    Response r = response_of(client.send(get("/api/client-version")));
    EXPECT_EQ(r.body, "in time");
    EXPECT_FALSE(r.body_error);
}

TEST_F(HttpClientTest, UnreachablePortIsNoResponse) {
    Client client(trusting());
    std::string url = "https://127.0.0.1:" + std::to_string(test_support::unused_loopback_port()) + "/api/x";
    EXPECT_NE(failure_of(client.send(Request{Method::Get, url, {}, std::nullopt})), "");
}

TEST_F(HttpClientTest, CertificateNotTrustedBySystemStoreIsRejected) {
    // Both variables are cleared so that the environment the tests run in cannot point OpenSSL at
    // another store and change the outcome.
    test_support::ScopedEnv no_file("SSL_CERT_FILE", std::nullopt), no_dir("SSL_CERT_DIR", std::nullopt);
    Settings system_store;  // what production uses
    Client client(system_store);
    EXPECT_NE(failure_of(client.send(get("/api/client-version"))).find("certificate"), std::string::npos);
    // The certificate is checked during the TLS handshake, before any HTTP request is sent, so the
    // site must have recorded nothing.
    EXPECT_TRUE(site.requests().empty());
}

// A folder of certificates named by subject hash, as OpenSSL looks them up.
std::filesystem::path hashed_folder(const std::filesystem::path& folder, const std::filesystem::path& ca_pem) {
    std::filesystem::create_directories(folder);
    FILE* in = std::fopen(ca_pem.c_str(), "r");
    X509* cert = in ? PEM_read_X509(in, nullptr, nullptr, nullptr) : nullptr;
    if (in) std::fclose(in);
    // An unreadable certificate leaves the folder empty; the cases that expect trust through it
    // then fail.
    if (!cert) return folder;
    char name[32];
    // OpenSSL looks for the hash as eight lower-case hex digits plus a counter, so a hash of
    // 0x1a2b gives "00001a2b.0". The counter separates certificates with equal hashes; one
    // certificate per folder needs only 0.
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(cert));
    X509_free(cert);
    std::filesystem::copy_file(ca_pem, folder / name);
    return folder;
}

// The system's store is what OpenSSL's default paths name, which a process
// may point elsewhere with SSL_CERT_FILE and SSL_CERT_DIR: the site's own CA
// is trusted through either, and an unrelated CA through neither.
TEST_F(HttpClientTest, SystemStoreHonoursTheOpenSslPathVariables) {
    test_support::TempDir dirs;
    // Named apart from the site's authority, so a look-up by name cannot
    // stop at the wrong one.
    std::filesystem::create_directories(dirs / "other-ca");
    const auto other = server_kit::write_certificates(dirs / "other-ca", {.authority_name = "Another test CA"});
    const auto site_dir = hashed_folder(dirs / "site", certs.files().ca_cert).string();
    const auto other_dir = hashed_folder(dirs / "other", other.ca_cert).string();
    const std::string site_ca = certs.files().ca_cert.string(), other_ca = other.ca_cert.string();
    struct Case {
        std::optional<std::string> file, dir;
        bool trusted;
    };
    // The fourth row matters most: a file that names only an unrelated CA must not keep the folder
    // from being searched.
    const Case cases[] = {
        {site_ca, std::nullopt, true},
        {std::nullopt, site_dir, true},
        {other_ca, other_dir, false},
        {other_ca, site_dir, true},
        {std::string(), std::string(), false},  // set but empty: the built-in store
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.value_or("(unset)") + " / " + c.dir.value_or("(unset)"));
        // Set before the client is built and destroyed after it, so the client meets this row's
        // paths whether it reads them on creation or on sending.
        test_support::ScopedEnv file("SSL_CERT_FILE", c.file), dir("SSL_CERT_DIR", c.dir);
        site.script(AccountSite::Route::ClientVersion, {.body = "{}"});
        Client client(Settings{});
        if (c.trusted) EXPECT_EQ(response_of(client.send(get("/api/client-version"))).status, 200);
        else EXPECT_NE(failure_of(client.send(get("/api/client-version"))).find("certificate"), std::string::npos);
    }
}

TEST_F(HttpClientTest, CertificateFromAnotherCaIsRejected) {
    test_support::TestCertificates other;
    Settings s = trusting();
    // The second set has its own authority, so the certificate the site presents does not lead
    // back to the one CA this client trusts.
    s.test_ca_file = other.files().ca_cert.string();
    Client client(s);
    EXPECT_NE(failure_of(client.send(get("/api/client-version"))).find("certificate"), std::string::npos);
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(HttpClientTest, RefusesNonHttpsUrlsAndBrokenHeaders) {
    Client client(trusting());
    std::string plain = "http://127.0.0.1:" + std::to_string(site.port()) + "/api/client-version";
    EXPECT_NE(failure_of(client.send(Request{Method::Get, plain, {}, std::nullopt})), "");
    // The CR LF in the value would end the header line and start a second header, x-injected. The
    // send has to fail with nothing reaching the site.
    EXPECT_NE(failure_of(client.send(Request{Method::Get, site.url() + "/api/client-version",
                                             {{"authorization", "Bearer a\r\nx-injected: 1"}}, std::nullopt})),
              "");
    EXPECT_TRUE(site.requests().empty());
}

TEST(HttpConfiguredSite, ConfiguredAddressWithProductionLimitsAndSystemStore) {
    auto site = network::http::configured_site();
    EXPECT_EQ(site.site_url, config::client_config().site_url);
    EXPECT_EQ(site.settings.response_timeout, 30s);
    EXPECT_EQ(site.settings.body_timeout, 30s);
    // No test CA means the system store decides on trust, as in the tests above that use default
    // settings.
    EXPECT_EQ(site.settings.test_ca_file, std::nullopt);
}

TEST(HttpStatusText, NumberThenStandardReason) {
    // 599 has no standard reason, so the number must stand alone, without a trailing space.
    struct Case {
        int status;
        const char* text;
    } cases[] = {{200, "200 OK"}, {302, "302 Found"}, {401, "401 Unauthorized"}, {403, "403 Forbidden"},
                 {404, "404 Not Found"}, {500, "500 Internal Server Error"}, {599, "599"}};
    for (const auto& c : cases) EXPECT_EQ(network::http::status_text(c.status), c.text);
}

TEST(HttpUrlBase, EveryTrailingSlashIsRemoved) {
    // Only slashes at the end go: "/sub//" keeps its path as "/sub". The empty address stays
    // empty, so trimming has to stop at length zero.
    struct Case {
        const char* site_url;
        const char* base;
    } cases[] = {{"https://a.example", "https://a.example"},
                 {"https://a.example/", "https://a.example"},
                 {"https://a.example///", "https://a.example"},
                 {"https://a.example/sub//", "https://a.example/sub"},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(network::http::url_base(c.site_url), c.base) << c.site_url;
}

}  // namespace
