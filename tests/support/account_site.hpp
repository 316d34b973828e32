#pragma once
// A stand-in for the account site on loopback: HTTPS (HTTP/1.1, one request
// per connection) on an ephemeral port of 127.0.0.1, served from its own
// thread while the object lives. Each route answers with the reply the test
// scripted for it, optionally after delays, and every request received is
// recorded so that tests can check method, path, headers and body.
#include "src/network/http/client.hpp"
#include "tests/support/tls_cert.hpp"
#include "tools/server_kit/https_server.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

class AccountSite {
public:
    enum class Route {
        Auth,           // POST /api/auth
        Characters,     // GET  /api/characters
        GameToken,      // POST /api/characters/{id}/token
        ClientVersion,  // GET  /api/client-version
    };

    // What a route answers, optionally after delays.
    using Reply = server_kit::HttpReply;
    // A request as received; header names in lower case.
    using Received = server_kit::HttpRequest;

    // Starts serving with the given server certificate and key. An unscripted
    // route answers 500, an unknown path 404 and a wrong method 405, each with
    // an empty body.
    explicit AccountSite(const TlsFiles& files);
    ~AccountSite();
    AccountSite(const AccountSite&) = delete;
    AccountSite& operator=(const AccountSite&) = delete;

    void script(Route route, Reply reply);

    std::uint16_t port() const;
    // "https://127.0.0.1:<port>", without a trailing slash.
    std::string url() const;
    // The requests received so far, in order of arrival.
    std::vector<Received> requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// HTTP client settings that trust the CA of `files` (in place of the system's
// CA bundle), with the given limits on the wait for a response and on its body.
network::http::Settings trusting(const TlsFiles& files,
                                 std::chrono::milliseconds response_limit = std::chrono::seconds(5),
                                 std::chrono::milliseconds body_limit = std::chrono::seconds(5));

// A loopback port on which nothing listens (bound and released at once).
std::uint16_t unused_loopback_port();

}  // namespace test_support
