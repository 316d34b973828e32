#include "tests/support/account_site.hpp"

#include "tests/support/tls_server.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace test_support {

namespace {

using asio::ip::tcp;
using Stream = asio::ssl::stream<tcp::socket>;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

bool is_token_path(std::string_view path) {
    constexpr std::string_view prefix = "/api/characters/";
    constexpr std::string_view suffix = "/token";
    if (!path.starts_with(prefix) || !path.ends_with(suffix)) return false;
    auto id = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string> AccountSite::Received::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return std::nullopt;
}

struct AccountSite::Impl {
    explicit Impl(const TlsFiles& files) : server(files) {}

    TlsLoopbackServer server;

    mutable std::mutex mutex;
    std::map<Route, Reply> replies;
    std::vector<Received> received;

    // The reply for a request, recording the request.
    Reply answer(Received request) {
        std::lock_guard lock(mutex);
        std::optional<std::pair<Route, const char*>> route;
        if (request.path == "/api/auth") route = {Route::Auth, "POST"};
        else if (request.path == "/api/characters") route = {Route::Characters, "GET"};
        else if (is_token_path(request.path)) route = {Route::GameToken, "POST"};
        else if (request.path == "/api/client-version") route = {Route::ClientVersion, "GET"};
        Reply reply;
        if (!route) reply.status = 404;
        else if (request.method != route->second) reply.status = 405;
        else if (auto it = replies.find(route->first); it != replies.end()) reply = it->second;
        else reply.status = 500;
        received.push_back(std::move(request));
        return reply;
    }

    void accept() {
        server.acceptor.async_accept([this](std::error_code ec, tcp::socket socket) {
            if (ec) return;
            std::make_shared<Session>(this, std::move(socket))->start();
            accept();
        });
    }

    struct Session : std::enable_shared_from_this<Session> {
        Impl* site;
        Stream stream;
        asio::streambuf buffer{1 << 20};
        asio::steady_timer timer;
        Received request;
        Reply reply;
        std::string head;

        Session(Impl* s, tcp::socket socket)
            : site(s), stream(std::move(socket), site->server.tls), timer(site->server.io) {}

        void start() {
            stream.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](std::error_code ec) {
                if (!ec) self->read_head();
            });
        }

        void read_head() {
            asio::async_read_until(stream, buffer, "\r\n\r\n",
                                   [self = shared_from_this()](std::error_code ec, size_t n) {
                                       if (!ec) self->parse_head(n);
                                   });
        }

        void parse_head(size_t n) {
            std::string text(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + n);
            buffer.consume(n);
            size_t line_end = text.find("\r\n");
            std::string_view start_line(text.data(), line_end);
            auto sp1 = start_line.find(' ');
            auto sp2 = start_line.rfind(' ');
            if (sp1 == std::string_view::npos || sp2 <= sp1) return;
            request.method = std::string(start_line.substr(0, sp1));
            request.path = std::string(start_line.substr(sp1 + 1, sp2 - sp1 - 1));
            size_t content_length = 0;
            for (size_t pos = line_end + 2; pos < text.size();) {
                size_t end = text.find("\r\n", pos);
                if (end == std::string::npos || end == pos) break;
                std::string_view line(text.data() + pos, end - pos);
                auto colon = line.find(':');
                if (colon != std::string_view::npos) {
                    std::string name = lower(std::string(line.substr(0, colon)));
                    std::string value = trim(line.substr(colon + 1));
                    if (name == "content-length") content_length = std::stoul(value);
                    request.headers.emplace_back(std::move(name), std::move(value));
                }
                pos = end + 2;
            }
            if (buffer.size() >= content_length) return take_body(content_length);
            asio::async_read(stream, buffer, asio::transfer_exactly(content_length - buffer.size()),
                             [self = shared_from_this(), content_length](std::error_code ec, size_t) {
                                 if (!ec) self->take_body(content_length);
                             });
        }

        void take_body(size_t length) {
            request.body.assign(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + length);
            buffer.consume(length);
            reply = site->answer(std::move(request));
            head = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted Reply\r\n";
            head += "content-type: application/json\r\n";
            head += "content-length: " + std::to_string(reply.body.size()) + "\r\n";
            head += "connection: close\r\n";
            for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
            head += "\r\n";
            after(reply.delay_before_headers, [](Session& s) {
                asio::async_write(s.stream, asio::buffer(s.head),
                                  [self = s.shared_from_this()](std::error_code ec, size_t) {
                                      if (!ec) self->after(self->reply.delay_before_body, [](Session& s) {
                                          s.write_body();
                                      });
                                  });
            });
        }

        void write_body() {
            asio::async_write(stream, asio::buffer(reply.body), [self = shared_from_this()](std::error_code ec, size_t) {
                if (!ec) self->stream.async_shutdown([self](std::error_code) {});
            });
        }

        template <class Next>
        void after(std::chrono::milliseconds delay, Next next) {
            if (delay.count() <= 0) return next(*this);
            timer.expires_after(delay);
            timer.async_wait([self = shared_from_this(), next](std::error_code ec) {
                if (!ec) next(*self);
            });
        }
    };
};

AccountSite::AccountSite(const TlsFiles& files) : impl_(std::make_unique<Impl>(files)) {
    impl_->accept();
    impl_->server.start();
}

// Sessions still waiting are freed with the I/O context's queued handlers.
AccountSite::~AccountSite() { impl_->server.stop(); }

void AccountSite::script(Route route, Reply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->replies[route] = std::move(reply);
}

std::uint16_t AccountSite::port() const { return impl_->server.port(); }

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
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();
}

}  // namespace test_support
