#pragma once
// One client of a game server: the TLS stream, the read loop that cuts the
// incoming bytes into client messages with the server-side codec, and an
// ordered queue of writes, clean closes and resets. Everything runs on the
// I/O context of the stream's socket; the owner calls every member there.
#include "src/network/messages/codec.hpp"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace server_kit {

class FrameConnection : public std::enable_shared_from_this<FrameConnection> {
public:
    struct Handlers {
        // The TLS handshake completed; queued operations start to run.
        std::function<void()> on_ready;
        std::function<void(network::messages::ClientMessage)> on_message;
        // A frame that did not decode. Returning false ends the connection
        // before anything behind the frame is read.
        std::function<bool(const network::messages::CodecError&)> on_bad_frame;
        // Once, when the connection has ended for any reason.
        std::function<void()> on_ended;
    };

    struct Limits {
        // The handshake must finish within this wait; zero waits for ever.
        std::chrono::milliseconds handshake_timeout{0};
        // Bytes queued for a peer that does not read beyond this end the
        // connection; zero sets no limit.
        std::size_t max_queued_bytes = 0;
    };

    FrameConnection(asio::ip::tcp::socket socket, asio::ssl::context& tls, Limits limits);
    FrameConnection(asio::ip::tcp::socket socket, asio::ssl::context& tls)
        : FrameConnection(std::move(socket), tls, Limits{}) {}

    // Starts the handshake and, once it is done, the read loop. Without
    // `handshake` the connection is accepted and left silent.
    void start(Handlers handlers, bool handshake = true);

    // Each of these runs after everything queued before it has been written.
    void send(std::vector<std::uint8_t> bytes);
    void send(const network::messages::ServerMessage& message);
    // TLS close notification, then the socket is closed.
    void close();
    // The TCP connection is reset without a TLS close notification.
    void reset();
    // Ends the connection at once, dropping whatever is queued.
    void end();
    // Resets the TCP connection at once, as a lost network would.
    void cut();

    bool ready() const { return ready_; }
    bool ended() const { return ended_; }

private:
    struct CloseOp {};
    struct ResetOp {};
    using Op = std::variant<std::vector<std::uint8_t>, CloseOp, ResetOp>;

    void read();
    void queue(Op op);
    void pump();

    asio::ssl::stream<asio::ip::tcp::socket> stream_;
    asio::steady_timer handshake_timer_;
    Limits limits_;
    Handlers handlers_;
    std::array<std::uint8_t, 4096> chunk_{};
    std::vector<std::uint8_t> buffer_;
    std::deque<Op> ops_;
    std::size_t queued_bytes_ = 0;
    bool ready_ = false;
    bool writing_ = false;
    bool ended_ = false;
};

}  // namespace server_kit
