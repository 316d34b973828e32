/*
 * Serves one HTTPS request per connection through a chain of asynchronous steps. Impl::accept()
 * makes a Session for an accepted socket and waits for the next one. The session goes through
 * start(), read_head() and parse_head(), takes the body from the buffer or by a further read, and
 * calls the handler in answer(); refuse() skips the handler, and both meet in respond(). Pending
 * callbacks hold the shared_ptr that keeps a session alive, so it is freed once abort() has closed
 * the socket and cancelled the timers. abort() is thus the normal end as well as the failure path.
 */
#include "tools/server_kit/https_server.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace server_kit {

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

// A content length of digits only that fits; none otherwise.
std::optional<std::size_t> parse_length(std::string_view text) {
    std::size_t value = 0;
    if (text.empty()) return std::nullopt;
    // For an unsigned type from_chars takes no sign or leading space and stops at the first
    // non-digit, so "+5" fails at once and "12a" fails because end falls short of the text. A
    // number too large for size_t comes back as an error.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const {
    // The comparison is exact and received names are stored in lower case, so asking for "Host"
    // finds nothing.
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return std::nullopt;
}

std::string_view reason_phrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Reply";
    }
}

struct HttpsServer::Impl {
    Impl(const CertificateFiles& files, HttpHandler h, const std::string& host, std::uint16_t port, HttpLimits l)
        : server(files, host, port), handler(std::move(h)), limits(l) {}

    TlsListener server;
    HttpHandler handler;
    HttpLimits limits;

    void accept() {
        server.acceptor.async_accept([this](std::error_code ec, tcp::socket socket) {
            if (!ec) std::make_shared<Session>(this, std::move(socket))->start();
            // Only an aborted accept ends the loop; after other errors the next accept is still
            // issued.
            if (ec == asio::error::operation_aborted) return;
            accept();
        });
    }

    struct Session : std::enable_shared_from_this<Session> {
        // Not owned. The session reaches the TLS context, handler and limits through it, so Impl
        // must outlive the session's callbacks.
        Impl* site;
        Stream stream;
        asio::streambuf buffer;
        asio::steady_timer deadline;
        asio::steady_timer delay;
        HttpRequest request;
        // reply and head are members because async_write only refers to their bytes, which must
        // stay in place until the write completes.
        HttpReply reply;
        std::string head;
        bool finished = false;

        Session(Impl* s, tcp::socket socket)
            : site(s), stream(std::move(socket), site->server.tls), buffer(s->limits.max_head_bytes),
              deadline(site->server.io), delay(site->server.io) {}

        // A peer that stalls (never finishing its request, or never reading
        // the answer) loses the connection when the wait runs out.
        void arm_deadline(std::chrono::milliseconds wait) {
            deadline.expires_after(wait);
            // Re-arming makes the earlier wait complete with an error, which is ignored here, so
            // one timer serves reading and then answering.
            deadline.async_wait([self = shared_from_this()](std::error_code ec) {
                if (!ec && !self->finished) self->abort();
            });
        }

        void start() {
            // This one wait covers the handshake, the head and the body together; respond()
            // replaces it.
            arm_deadline(site->limits.request_timeout);
            stream.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](std::error_code ec) {
                if (ec) return self->abort();
                self->read_head();
            });
        }

        void abort() {
            finished = true;
            deadline.cancel();
            delay.cancel();
            std::error_code ignored;
            stream.lowest_layer().close(ignored);
        }

        void read_head() {
            asio::async_read_until(stream, buffer, "\r\n\r\n",
                                   [self = shared_from_this()](std::error_code ec, size_t n) {
                                       // not_found means the buffer reached max_head_bytes without
                                       // a blank line.
                                       if (ec == asio::error::not_found) return self->refuse(400);
                                       if (ec) return self->abort();
                                       self->parse_head(n);
                                   });
        }

        void parse_head(size_t n) {
            std::string text(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + n);
            buffer.consume(n);
            const size_t line_end = text.find("\r\n");
            std::string_view start_line(text.data(), line_end);
            const auto sp1 = start_line.find(' ');
            const auto sp2 = start_line.rfind(' ');
            // The path lies between the first and last space: in "GET /a b HTTP/1.1" these are at
            // 3 and 8, giving "/a b". With one space both positions are equal and with none sp1 is
            // npos, so either is refused.
            if (sp1 == std::string_view::npos || sp2 <= sp1) return refuse(400);
            request.method = std::string(start_line.substr(0, sp1));
            request.path = std::string(start_line.substr(sp1 + 1, sp2 - sp1 - 1));
            size_t content_length = 0;
            for (size_t pos = line_end + 2; pos < text.size();) {
                const size_t end = text.find("\r\n", pos);
                if (end == std::string::npos || end == pos) break;
                std::string_view line(text.data() + pos, end - pos);
                const auto colon = line.find(':');
                if (colon != std::string_view::npos) {
                    std::string name = lower(std::string(line.substr(0, colon)));
                    std::string value = trim(line.substr(colon + 1));
                    if (name == "content-length") {
                        auto length = parse_length(value);
                        if (!length) return refuse(400);
                        content_length = *length;
                    }
                    // The body's length is taken from content-length alone, so a body framed in
                    // another way cannot be read.
                    if (name == "transfer-encoding") return refuse(400);
                    request.headers.emplace_back(std::move(name), std::move(value));
                }
                pos = end + 2;
            }
            // Checked before a string is allocated at the length the peer claims.
            if (content_length > site->limits.max_body_bytes) return refuse(413);
            if (buffer.size() >= content_length) return take_body(content_length);
            // The head's buffer limit does not apply to the body.
            auto body = std::make_shared<std::string>(asio::buffers_begin(buffer.data()),
                                                      asio::buffers_begin(buffer.data()) + buffer.size());
            buffer.consume(buffer.size());
            const size_t missing = content_length - body->size();
            body->resize(content_length);
            // With a content-length of 1000 and 300 bytes already buffered, missing is 700 and the
            // read fills the string from offset 300. The callback's shared_ptr keeps that string
            // alive meanwhile.
            asio::async_read(stream, asio::buffer(body->data() + (content_length - missing), missing),
                             [self = shared_from_this(), body](std::error_code ec, size_t) {
                                 if (ec) return self->abort();
                                 self->request.body = std::move(*body);
                                 self->answer();
                             });
        }

        void take_body(size_t length) {
            request.body.assign(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + length);
            buffer.consume(length);
            answer();
        }

        void answer() {
            try {
                // The request is moved out, so it must not be used after this. A std::exception
                // from the handler becomes a 500 with an empty body.
                reply = site->handler(std::move(request));
            } catch (const std::exception&) {
                reply = HttpReply{.status = 500};
            }
            respond();
        }

        void refuse(int status) {
            reply = HttpReply{.status = status};
            respond();
        }

        void respond() {
            // The reply's own delays are added to the allowance, so they do not count against the
            // peer: 30 s with delays of 2 s and 3 s gives 35 s.
            arm_deadline(site->limits.request_timeout + reply.delay_before_headers + reply.delay_before_body);
            head = "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(reason_phrase(reply.status)) + "\r\n";
            head += "content-type: application/json\r\n";
            head += "content-length: " + std::to_string(reply.body.size()) + "\r\n";
            head += "connection: close\r\n";
            for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
            head += "\r\n";
            after(reply.delay_before_headers, [](Session& s) {
                asio::async_write(s.stream, asio::buffer(s.head),
                                  [self = s.shared_from_this()](std::error_code ec, size_t) {
                                      if (ec) return self->abort();
                                      self->after(self->reply.delay_before_body, [](Session& s) { s.write_body(); });
                                  });
            });
        }

        void write_body() {
            asio::async_write(stream, asio::buffer(reply.body), [self = shared_from_this()](std::error_code ec, size_t) {
                if (ec) return self->abort();
                // The shutdown's result does not matter, as the socket is closed either way; the
                // deadline still runs in case the peer never answers.
                self->stream.async_shutdown([self](std::error_code) { self->abort(); });
            });
        }

        template <class Next>
        void after(std::chrono::milliseconds wait, Next next) {
            // Without a wait the next step runs inside this call. The two waits of a reply come
            // one after the other, so they can share the delay timer; when abort() cancels it,
            // next is not run.
            if (wait.count() <= 0) return next(*this);
            delay.expires_after(wait);
            delay.async_wait([self = shared_from_this(), next](std::error_code ec) {
                if (!ec) next(*self);
            });
        }
    };
};

HttpsServer::HttpsServer(const CertificateFiles& files, HttpHandler handler, const std::string& host,
                         std::uint16_t port, HttpLimits limits)
    : impl_(std::make_unique<Impl>(files, std::move(handler), host, port, limits)) {
    impl_->accept();
    impl_->server.start();
}

// Sessions still waiting are freed with the I/O context's queued handlers.
HttpsServer::~HttpsServer() { impl_->server.stop(); }

std::uint16_t HttpsServer::port() const { return impl_->server.port(); }

}  // namespace server_kit
