#include "tests/support/game_server.hpp"

#include "tests/support/protocol/server_codec.hpp"
#include "tests/support/tls_server.hpp"

#include <openssl/ssl.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <variant>

namespace test_support {

using asio::ip::tcp;
using network::messages::ClientMessage;
using network::messages::ServerMessage;
using Stream = asio::ssl::stream<tcp::socket>;

namespace {

struct CloseOp {};
struct ResetOp {};
using Op = std::variant<std::vector<std::uint8_t>, CloseOp, ResetOp>;

}  // namespace

struct GameServer::Impl {
    Impl(const TlsFiles& files, Options o) : options(o), server(files) {}

    Options options;
    TlsLoopbackServer server;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // What the tests look at; guarded by `mutex`.
    bool client_ready = false;
    bool client_gone = false;
    std::vector<ClientMessage> received;
    std::size_t undecodable = 0;

    // The current client; touched on the I/O thread only.
    struct Client {
        explicit Client(tcp::socket socket, asio::ssl::context& tls) : stream(std::move(socket), tls) {}
        Stream stream;
        std::array<std::uint8_t, 4096> chunk{};
        std::vector<std::uint8_t> buffer;
        std::deque<Op> ops;
        bool writing = false;
        bool ended = false;
    };
    std::shared_ptr<Client> client;

    void update(auto&& change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }

    void accept() {
        server.acceptor.async_accept([this](std::error_code ec, tcp::socket socket) {
            if (ec) return;
            socket.set_option(tcp::no_delay(true), ec);
            auto c = std::make_shared<Client>(std::move(socket), server.tls);
            client = c;
            update([&] {
                client_ready = false;
                client_gone = false;
                received.clear();
                undecodable = 0;
            });
            if (!options.silent) {
                c->stream.async_handshake(asio::ssl::stream_base::server, [this, c](std::error_code ec) {
                    if (ec) return end(c);
                    update([&] { client_ready = true; });
                    read(c);
                    pump(c);
                });
            }
            accept();
        });
    }

    void read(const std::shared_ptr<Client>& c) {
        c->stream.async_read_some(asio::buffer(c->chunk), [this, c](std::error_code ec, std::size_t n) {
            if (c->ended) return;
            c->buffer.insert(c->buffer.end(), c->chunk.begin(), c->chunk.begin() + static_cast<long>(n));
            for (;;) {
                auto decoded = support::protocol::decode_client(c->buffer);
                if (decoded.waiting()) break;
                c->buffer.erase(c->buffer.begin(), c->buffer.begin() + static_cast<long>(decoded.consumed));
                if (auto* message = decoded.message()) {
                    const bool ping = std::holds_alternative<network::messages::Ping>(*message);
                    update([&] { received.push_back(*message); });
                    if (ping && options.answer_pings) queue(c, encode({network::messages::Pong{}}));
                } else {
                    update([&] { ++undecodable; });
                }
            }
            if (ec) return end(c);
            read(c);
        });
    }

    static std::vector<std::uint8_t> encode(const std::vector<ServerMessage>& messages) {
        std::vector<std::uint8_t> bytes;
        for (const auto& m : messages) support::protocol::encode_server(m, bytes);
        return bytes;
    }

    void queue(const std::shared_ptr<Client>& c, Op op) {
        c->ops.push_back(std::move(op));
        pump(c);
    }

    // Runs the queued operations one at a time, in order.
    void pump(const std::shared_ptr<Client>& c) {
        if (c->writing || c->ended || c->ops.empty()) return;
        {
            std::lock_guard lock(mutex);
            if (!client_ready) return;
        }
        Op op = std::move(c->ops.front());
        c->ops.pop_front();
        c->writing = true;
        if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&op)) {
            auto data = std::make_shared<std::vector<std::uint8_t>>(std::move(*bytes));
            asio::async_write(c->stream, asio::buffer(*data), [this, c, data](std::error_code ec, std::size_t) {
                c->writing = false;
                if (ec) return end(c);
                pump(c);
            });
        } else if (std::holds_alternative<CloseOp>(op)) {
            c->stream.async_shutdown([this, c](std::error_code) { end(c); });
        } else {
            std::error_code ignored;
            c->stream.lowest_layer().set_option(asio::socket_base::linger(true, 0), ignored);
            end(c);
        }
    }

    void end(const std::shared_ptr<Client>& c) {
        if (c->ended) return;
        c->ended = true;
        std::error_code ignored;
        c->stream.lowest_layer().close(ignored);
        update([&] { client_gone = true; });
    }

    void post(Op op) {
        asio::post(server.io, [this, op = std::move(op)]() mutable {
            if (client) queue(client, std::move(op));
        });
    }

    bool wait(std::chrono::milliseconds timeout, auto&& done) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, done);
    }
};

GameServer::GameServer(const TlsFiles& files, Options options) : impl_(std::make_unique<Impl>(files, options)) {
    SSL_CTX* ctx = impl_->server.tls.native_handle();
    SSL_CTX_set_min_proto_version(ctx, options.tls12_only ? TLS1_2_VERSION : TLS1_3_VERSION);
    SSL_CTX_set_max_proto_version(ctx, options.tls12_only ? TLS1_2_VERSION : TLS1_3_VERSION);
    impl_->accept();
    impl_->server.start();
}

GameServer::~GameServer() { impl_->server.stop(); }

std::uint16_t GameServer::port() const { return impl_->server.port(); }

std::string GameServer::address() const { return "127.0.0.1:" + std::to_string(port()); }

void GameServer::send(const ServerMessage& message) { send(std::vector<ServerMessage>{message}); }

void GameServer::send(const std::vector<ServerMessage>& messages) { impl_->post(Impl::encode(messages)); }

void GameServer::send_raw(std::span<const std::uint8_t> bytes) {
    impl_->post(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void GameServer::close() { impl_->post(CloseOp{}); }

void GameServer::reset() { impl_->post(ResetOp{}); }

bool GameServer::wait_for_client(std::chrono::milliseconds timeout) const {
    return impl_->wait(timeout, [&] { return impl_->client_ready; });
}

bool GameServer::wait_for_received(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->wait(timeout, [&] { return impl_->received.size() >= count; });
}

bool GameServer::wait_for_disconnect(std::chrono::milliseconds timeout) const {
    return impl_->wait(timeout, [&] { return impl_->client_gone; });
}

std::vector<ClientMessage> GameServer::received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

std::size_t GameServer::undecodable_frames() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->undecodable;
}

}  // namespace test_support
