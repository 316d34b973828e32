/*
 * Plays the server end of a game connection. Accepting, the connection's handlers and sending run
 * on the I/O thread, while tests call in from their own. What the handlers observe goes through
 * update() to the waiting test; what the test orders goes through post() to whichever client is
 * current when the order runs. Each accepted connection clears the observations of the one before.
 */
#include "tests/support/game_server.hpp"

#include "tools/server_kit/frame_connection.hpp"
#include "tools/server_kit/server_codec.hpp"
#include "tools/server_kit/tls_listener.hpp"

#include <openssl/ssl.h>

#include <condition_variable>
#include <mutex>

namespace test_support {

using asio::ip::tcp;
using network::messages::ClientMessage;
using network::messages::ServerMessage;
using server_kit::FrameConnection;

struct GameServer::Impl {
    Impl(const TlsFiles& files, Options o) : options(o), server(files) {}

    Options options;
    server_kit::TlsListener server;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // What the tests look at; guarded by `mutex`.
    bool client_ready = false;
    bool client_gone = false;
    std::vector<ClientMessage> received;
    std::size_t undecodable = 0;

    // The current client; touched on the I/O thread only.
    std::shared_ptr<FrameConnection> client;

    // Every change a test may wait for goes through here: made under the mutex, then announced
    // after unlocking, so that a woken waiter does not run straight into a held lock.
    void update(auto&& change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }

    // Takes one connection, then arms itself again from the completion handler. An error ends the
    // chain, and no further client is accepted.
    void accept() {
        server.acceptor.async_accept([this](std::error_code ec, tcp::socket socket) {
            if (ec) return;
            auto c = std::make_shared<FrameConnection>(std::move(socket), server.tls);
            client = c;
            // Reset before start(), so that the flags and messages of the previous connection
            // cannot satisfy a wait meant for this one.
            update([&] {
                client_ready = false;
                client_gone = false;
                received.clear();
                undecodable = 0;
            });
            FrameConnection::Handlers handlers;
            handlers.on_ready = [this] { update([&] { client_ready = true; }); };
            // The connection is given this handler, so a shared_ptr captured here could make it
            // keep itself alive; the weak one avoids the cycle.
            handlers.on_message = [this, weak = std::weak_ptr(c)](ClientMessage message) {
                // Read before the message is moved into the list. The Ping is thus recorded before
                // its Pong is sent.
                const bool ping = std::holds_alternative<network::messages::Ping>(message);
                update([&] { received.push_back(std::move(message)); });
                if (auto c = weak.lock(); c && ping && options.answer_pings) c->send(network::messages::Pong{});
            };
            handlers.on_bad_frame = [this](const network::messages::CodecError&) {
                update([&] { ++undecodable; });
                return true;
            };
            handlers.on_ended = [this] { update([&] { client_gone = true; }); };
            c->start(std::move(handlers), !options.silent);
            accept();
        });
    }

    // Runs `op` on the I/O thread, the only one that may touch `client`. Without an accepted
    // client the operation is dropped silently, so tests should call wait_for_client() before
    // sending.
    void post(auto op) {
        asio::post(server.io, [this, op = std::move(op)]() mutable {
            if (client) op(*client);
        });
    }

    // `done` is checked under the mutex before the first sleep and after each wake-up, so a
    // condition that already holds returns at once. On timeout the result is its final value.
    bool wait(std::chrono::milliseconds timeout, auto&& done) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, done);
    }
};

GameServer::GameServer(const TlsFiles& files, Options options) : impl_(std::make_unique<Impl>(files, options)) {
    SSL_CTX* ctx = impl_->server.tls.native_handle();
    // Equal lower and upper bounds leave exactly one version to negotiate. They are set before
    // accept(), because a connection takes its limits from the context when it is created.
    SSL_CTX_set_min_proto_version(ctx, options.tls12_only ? TLS1_2_VERSION : TLS1_3_VERSION);
    SSL_CTX_set_max_proto_version(ctx, options.tls12_only ? TLS1_2_VERSION : TLS1_3_VERSION);
    impl_->accept();
    impl_->server.start();
}

// Stopped while Impl is still whole, as the handlers hold bare pointers to it.
GameServer::~GameServer() { impl_->server.stop(); }

std::uint16_t GameServer::port() const { return impl_->server.port(); }

std::string GameServer::address() const { return "127.0.0.1:" + std::to_string(port()); }

void GameServer::send(const ServerMessage& message) { send(std::vector<ServerMessage>{message}); }

// Encodes in the calling thread, all messages into one buffer in order, and hands them over as a
// single send.
void GameServer::send(const std::vector<ServerMessage>& messages) {
    std::vector<std::uint8_t> bytes;
    for (const auto& m : messages) server_kit::encode_server(m, bytes);
    impl_->post([bytes = std::move(bytes)](FrameConnection& c) mutable { c.send(std::move(bytes)); });
}

void GameServer::send_raw(std::span<const std::uint8_t> bytes) {
    // Copies the bytes, since the caller's span may be gone when the operation runs.
    impl_->post([bytes = std::vector<std::uint8_t>(bytes.begin(), bytes.end())](FrameConnection& c) mutable {
        c.send(std::move(bytes));
    });
}

void GameServer::close() {
    impl_->post([](FrameConnection& c) { c.close(); });
}

void GameServer::reset() {
    impl_->post([](FrameConnection& c) { c.reset(); });
}

bool GameServer::wait_for_client(std::chrono::milliseconds timeout) const {
    return impl_->wait(timeout, [&] { return impl_->client_ready; });
}

// Counts the current connection only; a newer client starts again from zero.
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
