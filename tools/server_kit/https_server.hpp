#pragma once
// A small HTTPS server: HTTP/1.1, one request per connection, served from its
// own thread while the object lives. Each request is read whole (head and
// body within fixed limits), handed to the owner's handler on the server's
// thread, and answered with the reply the handler returns; the connection is
// then closed with a TLS close notification. A request that cannot be read
// (bad head, a body over the limit, a peer that stalls) ends its connection
// only, with a 400 or 413 answer where one can still be sent.
#include "tools/server_kit/tls_listener.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server_kit {

struct HttpRequest {
    std::string method;
    std::string path;
    // Header names in lower case, in the order received.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that (lower-case) name.
    std::optional<std::string> header(std::string_view name) const;
};

struct HttpReply {
    int status = 200;
    std::string body{};
    // Extra response headers, for example a "location" of a redirect.
    std::vector<std::pair<std::string, std::string>> headers{};
    // Wait before anything of the response is sent.
    std::chrono::milliseconds delay_before_headers{0};
    // Wait between the headers (with the full content-length) and the body.
    std::chrono::milliseconds delay_before_body{0};
};

using HttpHandler = std::function<HttpReply(HttpRequest)>;

struct HttpLimits {
    std::size_t max_head_bytes = 64 * 1024;
    std::size_t max_body_bytes = 1024 * 1024;
    // From the accepted connection to the whole request read.
    std::chrono::milliseconds request_timeout{std::chrono::seconds(30)};
};

class HttpsServer {
public:
    // Listens on `host`:`port` (0 picks a free port) and starts serving.
    // Throws std::runtime_error as TlsListener does.
    HttpsServer(const CertificateFiles& files, HttpHandler handler, const std::string& host = "127.0.0.1",
                std::uint16_t port = 0, HttpLimits limits = {});
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    std::uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The reason phrase written on the status line.
std::string_view reason_phrase(int status);

}  // namespace server_kit
