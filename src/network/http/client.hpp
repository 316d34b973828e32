#pragma once
// A small blocking HTTPS client for the account site. One Client serves the
// requests of one routine run, one after the other, on the calling thread.
//
// Waiting is bounded in two phases: the wait for the response (connection,
// TLS handshake and the status line with its headers) and, once the headers
// are in, the reading of the body. Each phase has its own limit. A stop
// request ends the wait at once, whatever phase it is in.
#include "engine/error/expected.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace network::http {

struct Settings {
    // Limit on the wait for the response's status line and headers.
    std::chrono::milliseconds response_timeout{std::chrono::seconds(30)};
    // Limit on reading the body once the headers have arrived.
    std::chrono::milliseconds body_timeout{std::chrono::seconds(30)};
    // Tests only: a PEM file of CA certificates used in place of the system's
    // CA bundle. The client configuration never feeds this; production code
    // leaves it empty so that servers are checked against the system's
    // certificate store: OpenSSL's default file and folder, or the ones that
    // SSL_CERT_FILE and SSL_CERT_DIR name when they are set and not empty.
    std::optional<std::string> test_ca_file;
};

// Where the account-site routines send their requests, and with what limits.
struct Site {
    // The site's base address as configured; trailing "/" are dropped when
    // request URLs are built from it.
    std::string site_url;
    Settings settings;
};

// The account site named by `site_url` of the client configuration (loaded
// on first use), with the 30-second limits and the system's certificate store.
Site configured_site();

enum class Method { Get, Post };

struct Header {
    std::string name;
    std::string value;
};

struct Request {
    Method method = Method::Get;
    std::string url;
    std::vector<Header> headers;
    // POST only, sent as is; a POST without a body sends an empty one.
    std::optional<std::string> body;
};

// A response whose status line and headers arrived. The body is either read
// whole (`body_error` empty) or could not be read (`body_error` says why).
struct Response {
    int status = 0;
    std::string body;
    std::optional<std::string> body_error;
};

class Client {
public:
    // `stop` is the running task's: once stop is requested, a request in
    // progress, and every later one, fails at once with an error.
    explicit Client(Settings settings = {}, std::stop_token stop = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sends one request and waits for its outcome within the two limits.
    // Redirects are never followed: a 3xx answer is returned like any other.
    // The error says why there is no response at all: bad URL, name
    // resolution, connection, TLS or time-out.
    engine::Expected<Response> send(const Request& request);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "401 Unauthorized": the status code followed by its standard reason phrase
// (just the number for a code without one).
std::string status_text(int status);

// The account site's base address with every trailing "/" removed, so that
// "https://a/" and "https://a///" give the same request URLs as "https://a".
std::string url_base(std::string_view site_url);

}  // namespace network::http
