/*
 * Runs one game-server connection on a background thread, from address parsing to socket close.
 * connection_task builds a Connection, whose run() checks the address, sets up TLS and then chains
 * look-up, TCP connect and handshake under one deadline. After the handshake, turn() handles one
 * message at a time, either encoding an outgoing one or decoding an incoming one, and waits when
 * neither is ready. The handlers share their state without locks because one thread runs the
 * io_context. Errors, a closed channel and the end of the stream lead to release(), which closes
 * the socket and the channels.
 */
#include "src/network/systems/connection.hpp"

#include "src/logging/target.hpp"
#include "src/config/client_config.hpp"
#include "src/network/messages/codec.hpp"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace network::systems {

namespace {

using asio::ip::tcp;
using messages::ClientMessage;
using messages::CodecError;
using messages::ServerMessage;
using Clock = std::chrono::steady_clock;

auto logger() { return logging::target<"network::systems">(); }

// A DNS name as a TLS server name: dot-separated labels of letters, digits,
// '-' and '_', none empty or longer than 63, none starting or ending with
// '-'; an optional final dot; at most 253 characters.
bool is_dns_name(std::string_view name) {
    // One final dot is dropped before the length test, so "example.org." passes while
    // "example.org.." still leaves an empty last label and fails.
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    if (name.empty() || name.size() > 253) return false;
    std::size_t start = 0;
    // The bound is <= so that a label after a trailing dot is still seen: for "a." the second pass
    // starts at 2, finds an empty label and rejects the name. For "a.b" start goes 0, 2, 4 and the
    // loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view label = name.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold for bytes above 127.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
        }
        start = end + 1;
    }
    return true;
}

// Takes the earliest error in OpenSSL's per-thread queue and empties the rest, so that a later
// call doesn't report a leftover. The fallback is used when the queue holds nothing.
std::string openssl_error_text(std::string_view fallback) {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code) return std::string(fallback);
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    return text.data();
}

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// The certificate sections of a PEM file in file order, skipping sections of
// other kinds.
engine::Expected<std::vector<X509Ptr>> read_pem_certificates(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return engine::Error{std::strerror(errno)};
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return engine::Error{"the file could not be read"};

    // The BIO reads straight from text without copying it, so text must outlive it; being declared
    // earlier, it is destroyed later.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())),
                                                 &BIO_free);
    std::vector<X509Ptr> certs;
    // The end of the file is recognised by the error code a failed read leaves, so the queue
    // starts out empty.
    ERR_clear_error();
    // Sections of other kinds are counted too: with a key first and a broken certificate after it,
    // the error names section 2.
    for (int section = 1;; ++section) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        if (!PEM_read_bio(bio.get(), &name, &header, &data, &length)) {
            unsigned long code = ERR_peek_last_error();
            ERR_clear_error();
            // Running out of sections is the normal end of the file.
            if (ERR_GET_LIB(code) == ERR_LIB_PEM && ERR_GET_REASON(code) == PEM_R_NO_START_LINE) break;
            return engine::Error{fmt::format("section {} is malformed", section)};
        }
        std::string kind = name;
        std::string malformed;
        if (kind == "CERTIFICATE") {
            // d2i_X509 moves the pointer it is given, so it gets a copy; data must keep its
            // original value to be freed below.
            const unsigned char* p = data;
            X509Ptr cert(d2i_X509(nullptr, &p, length));
            // The parse must use up the whole section, so a certificate followed by extra bytes
            // counts as malformed.
            if (cert && p == data + length) {
                certs.push_back(std::move(cert));
            } else {
                malformed = fmt::format("section {} is not a valid certificate", section);
            }
        }
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
        // The error is returned only after the three buffers are freed, since the loop owns them
        // by hand and an earlier return would leak them.
        if (!malformed.empty()) {
            ERR_clear_error();
            return engine::Error{malformed};
        }
    }
    return certs;
}

// Step 3 of the connect step: a TLS 1.3-only client configuration verifying
// against the system's trust store plus the extra CA file.
engine::Expected<void, ConnectError> configure_tls(asio::ssl::context& tls, const std::optional<std::string>& extra_ca) {
    std::vector<X509Ptr> extra;
    // The extra file is read before the context is touched. A file that parses but holds no
    // certificate is an error of its own, so a wrong path setting is not silently ignored.
    if (extra_ca) {
        auto read = read_pem_certificates(*extra_ca);
        if (!read) return engine::Unexpected{ConnectError{ConnectError::Kind::ExtraCa, *extra_ca, read.error()}};
        extra = std::move(read).value();
        if (extra.empty()) return engine::Unexpected{ConnectError{ConnectError::Kind::EmptyExtraCa, *extra_ca, {}}};
    }
    SSL_CTX* ctx = tls.native_handle();
    ERR_clear_error();
    // Setting the minimum and the maximum to the same version leaves TLS 1.3 as the only one that
    // can be negotiated.
    if (!SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION) || !SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION)) {
        return engine::Unexpected{ConnectError{ConnectError::Kind::Tls, openssl_error_text("TLS 1.3 is not available"), {}}};
    }
    if (!SSL_CTX_set_default_verify_paths(ctx)) {
        return engine::Unexpected{
            ConnectError{ConnectError::Kind::Tls, openssl_error_text("the system's trust store is unusable"), {}}};
    }
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    for (auto& cert : extra) {
        // The store takes its own reference to the certificate, so the pointers in extra can free
        // theirs when this function returns.
        if (!X509_STORE_add_cert(store, cert.get())) {
            return engine::Unexpected{
                ConnectError{ConnectError::Kind::Tls, openssl_error_text("an extra CA was refused"), {}}};
        }
    }
    // With SSL_VERIFY_PEER a client handshake fails when the server's chain does not verify. The
    // null callback leaves OpenSSL's own verdict in force.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    return {};
}

// One connection from the connect step to the end of its loop, driven by one
// io_context on the task's own thread.
class Connection {
public:
    Connection(ConnectionSettings settings, engine::Receiver<ClientMessage> outgoing,
               engine::Sender<ServerMessage> incoming, core::systems::PingSlot ping)
        : settings_(std::move(settings)),
          outgoing_(std::move(outgoing)),
          incoming_(std::move(incoming)),
          ping_(std::move(ping)),
          rng_(std::random_device{}()) {}

    // Blocks the calling thread until the connection ends or a stop is requested. A failed
    // preparation is logged and returns before the io_context runs.
    void run(std::stop_token stop) {
        // The callback may fire on another thread, so it only stops the io_context, which asio
        // allows from any thread. If the stop was requested already, it fires right here and
        // ctx_.run() returns at once.
        std::stop_callback on_stop(stop, [this] { ctx_.stop(); });
        if (auto prepared = prepare(); !prepared) {
            fail_connect(prepared.error().message());
            return;
        }
        start_connect();
        ctx_.run();
        // A stop request ends run() without passing through release(), so it is called here; after
        // a normal end it finds ended_ set and does nothing.
        release();
    }

private:
    // Steps 1 to 3: nothing touches the network.
    engine::Expected<void, ConnectError> prepare() {
        auto parsed = parse_server_address(settings_.server_address);
        if (!parsed) return engine::Unexpected{parsed.error()};
        target_ = std::move(parsed).value();
        try {
            tls_.emplace(asio::ssl::context::tls_client);
        } catch (const std::exception& e) {
            return engine::Unexpected{ConnectError{ConnectError::Kind::Tls, e.what(), {}}};
        }
        if (auto configured = configure_tls(*tls_, settings_.extra_ca); !configured) return configured;
        // The SSL object takes over the context's version and verify settings when it is created,
        // so the stream must come after configure_tls.
        stream_.emplace(ctx_, *tls_);
        SSL* ssl = stream_->native_handle();
        // Without the identity check any certificate the trust store vouches
        // for would pass, so a name or address that cannot be set up for it
        // ends the attempt here.
        bool identity_set;
        if (target_.is_ip) {
            // An address is checked against the certificate's IP entries and,
            // as the TLS rules say, never sent as a server name.
            identity_set = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), target_.host.c_str()) == 1;
        } else {
            // These are two separate settings: the first sends the name to the server, the second
            // makes verification compare the certificate with it. Both must succeed.
            identity_set = SSL_set_tlsext_host_name(ssl, target_.host.c_str()) == 1 &&
                           SSL_set1_host(ssl, target_.host.c_str()) == 1;
        }
        if (!identity_set) {
            ERR_clear_error();
            return engine::Unexpected{ConnectError{
                ConnectError::Kind::Tls, fmt::format("cannot check the server's certificate against {}", target_.host),
                {}}};
        }
        return {};
    }

    void start_connect() {
        // The timer starts before the look-up, so one limit covers look-up, TCP connect and
        // handshake together. With 30 s the message reads "timed out after 30 s", with 1500 ms
        // "timed out after 1.5 s".
        deadline_.expires_after(settings_.connect_limit);
        deadline_.async_wait([this](std::error_code ec) {
            // Cancelling cannot recall a handler that is already queued, so connected_ is tested
            // as well; otherwise an expiry just as the handshake finishes would end a good
            // connection.
            if (ec || connected_ || ended_) return;
            fail_connect(fmt::format("timed out after {:g} s",
                                     std::chrono::duration<double>(settings_.connect_limit).count()));
        });
        resolve([this](std::error_code resolve_error, tcp::resolver::results_type found) {
            if (ended_) return;
            if (resolve_error) return fail_connect(resolve_error.message());
            if (found.empty()) return fail_connect("could not connect to any of the addresses");
            // async_connect tries the resolved endpoints in turn until one accepts, so the error
            // seen here is the outcome of the whole list.
            asio::async_connect(stream_->lowest_layer(), found, [this](std::error_code connect_error, const tcp::endpoint&) {
                if (ended_) return;
                if (connect_error) return fail_connect(connect_error.message());
                std::error_code nodelay;
                // Small messages should leave at once instead of waiting to be merged. Failing to
                // set this costs only latency, so the connect goes on with a warning.
                stream_->lowest_layer().set_option(tcp::no_delay(true), nodelay);
                if (nodelay) logger()->warn("could not disable Nagle: {}", nodelay.message());
                stream_->async_handshake(asio::ssl::stream_base::client, [this](std::error_code handshake_error) {
                    if (ended_) return;
                    if (handshake_error) return fail_connect(handshake_failure(handshake_error));
                    // From here the deadline no longer applies, and the first turn starts the
                    // message loop.
                    connected_ = true;
                    deadline_.cancel();
                    turn();
                });
            });
        });
    }

    // The look-up of the address. An empty port is not a service: the
    // resolver would take it for port 0 and the connect would go there, so
    // it fails here as a service the resolver does not know, on the same
    // path and, like any look-up, after this call has returned.
    template <class Handler>
    void resolve(Handler&& handler) {
        if (target_.port.empty()) {
            asio::post(ctx_, [handler = std::forward<Handler>(handler)]() mutable {
                handler(make_error_code(asio::error::service_not_found), tcp::resolver::results_type{});
            });
            return;
        }
        resolver_.async_resolve(target_.host, target_.port, std::forward<Handler>(handler));
    }

    // Gives both ways of losing the stream during the handshake one text. For other errors it adds
    // the certificate verdict when verification failed, which the bare TLS error does not explain.
    std::string handshake_failure(std::error_code ec) {
        if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated) return "tls handshake eof";
        std::string text = ec.message();
        long verify = SSL_get_verify_result(stream_->native_handle());
        if (verify != X509_V_OK) text += fmt::format(" ({})", X509_verify_cert_error_string(verify));
        return text;
    }

    // The inputs go first, so the channel is closed when the line is written.
    void fail_connect(const std::string& text) {
        release();
        logger()->error("could not connect to {}: {}", settings_.server_address, text);
    }

    // One turn of the loop: the two sources are polled in a fresh random
    // order, so that neither side can starve the other.
    void turn() {
        // After release() the channels are empty optionals, so a turn still queued must stop here.
        // During a write the turn is skipped too, because the write's handler starts the next one.
        if (ended_ || writing_) return;
        const bool outgoing_first = std::bernoulli_distribution(0.5)(rng_);
        for (int i = 0; i < 2; ++i) {
            // Each source is polled once whichever goes first. With outgoing_first false, pass 0
            // compares true with false and takes incoming, and pass 1 compares false with false
            // and takes outgoing.
            const bool handled = (i == 0) == outgoing_first ? take_outgoing() : take_incoming();
            if (handled) return;
        }
        wait_for_either();
    }

    // Queues the turn instead of calling it, so a burst of buffered messages does not deepen the
    // stack and other handlers get to run in between.
    void next_turn() {
        asio::post(ctx_, [this] { turn(); });
    }

    // Returns true when it has handled something, which includes ending the loop; the write, a
    // queued turn or the release then decides what follows. False means the channel is open but
    // empty.
    bool take_outgoing() {
        auto next = outgoing_->try_recv();
        if (next.is_empty()) return false;
        // The channel closes when the frame drops its sender, for example by removing
        // ConnectionState, and that ends the connection from the frame's side.
        if (next.is_closed()) {
            end_loop();
            return true;
        }
        if (std::holds_alternative<messages::Ping>(*next)) {
            // The clock starts before encoding and writing, so the measured time includes both. A
            // second ping sent before the pong replaces this start time.
            pending_ping_ = Clock::now();
        } else {
            logger()->info("sending msg: {}", *next);
        }
        write_buffer_.clear();
        if (!codec_.encode(*next, write_buffer_)) {
            // Too large to frame: the codec dropped it with its own line.
            next_turn();
            return true;
        }
        // writing_ stays set until the handler runs, which keeps other turns from clearing
        // write_buffer_ while asio still reads from it.
        writing_ = true;
        asio::async_write(*stream_, asio::buffer(write_buffer_), [this](std::error_code ec, std::size_t) {
            writing_ = false;
            if (ended_) return;
            if (ec) return release();  // a failed write ends the task without a word
            turn();
        });
        return true;
    }

    // Tries the buffered bytes before looking at a stored read error or end of stream, so complete
    // frames that arrived ahead of it are still delivered.
    bool take_incoming() {
        if (!read_buffer_.empty()) {
            auto decoded = codec_.decode(read_buffer_);
            if (!decoded.waiting()) {
                // A read may hold several frames or part of one. Only the bytes the decoder
                // consumed are removed, and the rest waits for the next turn.
                read_buffer_.erase(read_buffer_.begin(), read_buffer_.begin() + static_cast<long>(decoded.consumed));
                if (const auto* error = decoded.error()) {
                    read_failed(*error);
                } else {
                    forward(std::move(*decoded.message()));
                }
                return true;
            }
        }
        if (read_error_) {
            read_failed(*read_error_);
            return true;
        }
        if (read_eof_) {
            // A clean end in the middle of a frame still loses data.
            if (!read_buffer_.empty()) {
                read_failed(CodecError::read_error(asio::error::eof));
            } else {
                end_loop();
            }
            return true;
        }
        return false;
    }

    // Pongs are used up here to update the ping slot; other messages go to the frame. A failed
    // send means the frame has dropped its receiver, which ends the loop.
    void forward(ServerMessage message) {
        if (std::holds_alternative<messages::Pong>(message)) {
            // The exchange clears the start time, so a pong without an open ping measures nothing.
            if (auto sent = std::exchange(pending_ping_, std::nullopt)) {
                const auto elapsed = Clock::now() - *sent;
                // The round trip is stored in whole microseconds, rounded down: 42.7 ms becomes
                // 42700. A zero or negative span is stored as 0.
                const auto micros =
                    elapsed.count() > 0 ? std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() : 0;
                ping_->store(static_cast<std::uint64_t>(micros), std::memory_order_relaxed);
            }
            next_turn();
            return;
        }
        logger()->info("receiveing msg: {}", messages::log_summary(message));
        if (!incoming_->send(std::move(message))) return end_loop();
        next_turn();
    }

    void read_failed(const CodecError& error) {
        logger()->error("Error reading from server: {}", error);
        end_loop();
    }

    void wait_for_either() {
        // At most one read is outstanding, since reading_ guards read_chunk_. The pending read
        // also keeps ctx_.run() from returning while the loop is idle.
        if (!reading_ && !read_eof_ && !read_error_) {
            reading_ = true;
            stream_->async_read_some(asio::buffer(read_chunk_), [this](std::error_code ec, std::size_t n) {
                reading_ = false;
                if (ended_) return;
                read_buffer_.insert(read_buffer_.end(), read_chunk_.begin(), read_chunk_.begin() + static_cast<long>(n));
                // Asio reports eof only after a TLS close notification. A TCP close without one
                // arrives as a truncated stream and is therefore kept as a read error.
                if (ec == asio::error::eof) {
                    read_eof_ = true;
                } else if (ec) {
                    read_error_ = CodecError::read_error(ec);
                }
                turn();
            });
        }
        // The callback queues a turn through ctx_, so the turn runs on the connection's thread
        // whichever thread calls back.
        outgoing_->notify_when_ready([this] { next_turn(); });
    }

    void end_loop() {
        logger()->info("loop ended");
        release();
    }

    // Closes the socket without a TLS close notification and lets go of the
    // channels and the ping slot.
    void release() {
        // Makes repeated calls harmless, since several paths may end the same connection.
        if (ended_) return;
        ended_ = true;
        deadline_.cancel();
        resolver_.cancel();
        if (stream_) {
            std::error_code ignored;
            stream_->lowest_layer().close(ignored);
        }
        // The registered callback points at this object, so it is cancelled before the receiver
        // goes.
        if (outgoing_) outgoing_->cancel_notify();
        outgoing_.reset();
        incoming_.reset();
        ping_.reset();
        ctx_.stop();
    }

    ConnectionSettings settings_;
    // Both channel ends are optional so that release() can drop them, and so close them, before
    // the object itself is destroyed.
    std::optional<engine::Receiver<ClientMessage>> outgoing_;
    std::optional<engine::Sender<ServerMessage>> incoming_;
    core::systems::PingSlot ping_;
    std::minstd_rand rng_;

    // Declared ahead of the resolver, the timer and the stream, which refer to it, so that it is
    // destroyed after them.
    asio::io_context ctx_{1};
    tcp::resolver resolver_{ctx_};
    asio::steady_timer deadline_{ctx_};
    // Context and stream stay empty until prepare() builds them, which lets a failure there be
    // returned as a ConnectError.
    std::optional<asio::ssl::context> tls_;
    std::optional<asio::ssl::stream<tcp::socket>> stream_;
    ServerTarget target_;
    messages::MessageCodec codec_;

    bool connected_ = false;
    bool ended_ = false;
    bool writing_ = false;
    bool reading_ = false;
    bool read_eof_ = false;
    // Kept until the buffered frames are used up; take_incoming reports it then.
    std::optional<CodecError> read_error_;
    std::array<std::uint8_t, 16 * 1024> read_chunk_{};
    std::vector<std::uint8_t> read_buffer_;
    std::vector<std::uint8_t> write_buffer_;
    std::optional<Clock::time_point> pending_ping_;
};

}  // namespace

std::string ConnectError::message() const {
    // Tls prints its subject alone because that field already holds the complete text for this
    // kind.
    switch (kind) {
        case Kind::Address: return fmt::format("{} is not host:port", subject);
        case Kind::ServerName: return fmt::format("{} is not a valid server name", subject);
        case Kind::ExtraCa: return fmt::format("cannot read the extra CA {}: {}", subject, detail);
        case Kind::EmptyExtraCa: return fmt::format("the extra CA {} contains no certificates", subject);
        case Kind::Tls: return subject;
    }
    return subject;
}

std::string ConnectError::debug() const {
    // The {:?} format quotes and escapes the text, so stray spaces or control characters in a
    // setting become visible.
    switch (kind) {
        case Kind::Address: return fmt::format("Address({:?})", subject);
        case Kind::ServerName: return fmt::format("ServerName({:?})", subject);
        case Kind::ExtraCa: return fmt::format("ExtraCa({:?}, {:?})", subject, detail);
        case Kind::EmptyExtraCa: return fmt::format("EmptyExtraCa({:?})", subject);
        case Kind::Tls: return fmt::format("Tls({:?})", subject);
    }
    return "ConnectError";
}

ConnectionSettings ConnectionSettings::from(const config::ClientConfig& config) {
    return ConnectionSettings{config.server_address, config.extra_ca, std::chrono::seconds(30)};
}

engine::Expected<ServerTarget, ConnectError> parse_server_address(std::string_view address) {
    // The last colon is used because IPv6 addresses contain colons: "[::1]:7000" gives host "::1"
    // and port "7000". A bare "::1" splits into ":" and "1" and then fails as a server name.
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos) {
        return engine::Unexpected{ConnectError{ConnectError::Kind::Address, std::string(address), {}}};
    }
    std::string_view host = address.substr(0, colon);
    while (!host.empty() && host.front() == '[') host.remove_prefix(1);
    while (!host.empty() && host.back() == ']') host.remove_suffix(1);
    // The port text is taken as it stands, even when empty; Connection::resolve deals with that
    // case.
    ServerTarget target{std::string(host), std::string(address.substr(colon + 1)), false};
    std::error_code ec;
    asio::ip::make_address(target.host, ec);
    target.is_ip = !ec;
    // Literal addresses skip the name rules, which would reject the colons of IPv6. An empty host,
    // as in ":7000", is neither and ends up as a ServerName error.
    if (!target.is_ip && !is_dns_name(host)) {
        return engine::Unexpected{ConnectError{ConnectError::Kind::ServerName, target.host, {}}};
    }
    return target;
}

void connection_task(std::optional<ConnectionSettings> settings, engine::Receiver<ClientMessage> outgoing,
                     engine::Sender<ServerMessage> incoming, core::systems::PingSlot ping, std::stop_token stop) {
    if (!settings) settings = ConnectionSettings::from(config::client_config());
    Connection connection(std::move(*settings), std::move(outgoing), std::move(incoming), std::move(ping));
    connection.run(std::move(stop));
}

}  // namespace network::systems
