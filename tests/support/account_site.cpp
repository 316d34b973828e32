/*
 * Answers HTTPS requests from a script that tests fill in. The server's handler and the test meet
 * in one Impl, whose mutex guards both the scripted replies and the list of received requests. A
 * reply stays in force for its route until script() replaces it.
 */
#include "tests/support/account_site.hpp"

#include <algorithm>
#include <map>
#include <mutex>

namespace test_support {

namespace {

// The id must be one or more ASCII digits: "/api/characters/42/token" matches. In
// "/api/characters/token" prefix and suffix share a slash, so the length 21 - 16 - 6 wraps to a
// huge count; substr then yields "token", which the digit test rejects.
bool is_token_path(std::string_view path) {
    constexpr std::string_view prefix = "/api/characters/";
    constexpr std::string_view suffix = "/token";
    if (!path.starts_with(prefix) || !path.ends_with(suffix)) return false;
    auto id = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

struct AccountSite::Impl {
    mutable std::mutex mutex;
    std::map<Route, Reply> replies;
    std::vector<Received> received;
    // Last, so that it stops serving before the state above goes.
    std::unique_ptr<server_kit::HttpsServer> server;

    // The reply for a request, recording the request.
    Reply answer(Received request) {
        std::lock_guard lock(mutex);
        std::optional<std::pair<Route, const char*>> route;
        if (request.path == "/api/auth") route = {Route::Auth, "POST"};
        else if (request.path == "/api/characters") route = {Route::Characters, "GET"};
        else if (is_token_path(request.path)) route = {Route::GameToken, "POST"};
        else if (request.path == "/api/client-version") route = {Route::ClientVersion, "GET"};
        Reply reply;
        // The path is judged before the method, and the script comes last, so a wrong method gives
        // 405 even on an unscripted route.
        if (!route) reply.status = 404;
        else if (request.method != route->second) reply.status = 405;
        else if (auto it = replies.find(route->first); it != replies.end()) reply = it->second;
        else reply.status = 500;
        // Moved only now, since the checks above read the path and method. Requests answered 404,
        // 405 or 500 are recorded too.
        received.push_back(std::move(request));
        return reply;
    }
};

AccountSite::AccountSite(const TlsFiles& files) : impl_(std::make_unique<Impl>()) {
    // The handler keeps a bare pointer to Impl, so Impl must exist before the server and outlive
    // it.
    impl_->server = std::make_unique<server_kit::HttpsServer>(
        files, [impl = impl_.get()](Received request) { return impl->answer(std::move(request)); });
}

AccountSite::~AccountSite() { impl_->server.reset(); }

void AccountSite::script(Route route, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->replies[route] = std::move(reply);
}

std::uint16_t AccountSite::port() const { return impl_->server->port(); }

std::string AccountSite::url() const { return "https://127.0.0.1:" + std::to_string(port()); }

std::vector<AccountSite::Received> AccountSite::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

network::http::Settings trusting(const TlsFiles& files, std::chrono::milliseconds response_limit,
                                 std::chrono::milliseconds body_limit) {
    network::http::Settings s;
    s.response_timeout = response_limit;
    s.body_timeout = body_limit;
    s.test_ca_file = files.ca_cert.string();
    return s;
}

std::uint16_t unused_loopback_port() {
    asio::io_context io;
    // Port 0 lets the system pick a free port.
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

}  // namespace test_support
