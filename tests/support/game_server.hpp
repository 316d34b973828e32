#pragma once
// A game server on loopback for tests of the client's connection: TLS over
// TCP on an ephemeral port of 127.0.0.1, served from its own thread while the
// object lives. It speaks the game's framing with the server-side encoder and
// client-side decoder of tests/support/protocol, records every client message
// it receives, and sends whatever the test scripts: messages, raw bytes, a
// clean close (with TLS close notification) or a reset. One client at a time;
// a newer connection replaces the older one.
#include "src/network/messages/codec.hpp"
#include "tests/support/tls_cert.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace test_support {

class GameServer {
public:
    struct Options {
        // Offer TLS 1.2 only, which the client must refuse.
        bool tls12_only = false;
        // Accept TCP connections but never answer the TLS handshake.
        bool silent = false;
        // Answer every Ping with a Pong at once.
        bool answer_pings = false;
    };

    explicit GameServer(const TlsFiles& files, Options options);
    explicit GameServer(const TlsFiles& files) : GameServer(files, Options{}) {}
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    std::uint16_t port() const;
    // "127.0.0.1:<port>".
    std::string address() const;

    // Each of these applies to the current client, after everything queued
    // before it has been written.
    void send(const network::messages::ServerMessage& message);
    void send(const std::vector<network::messages::ServerMessage>& messages);
    void send_raw(std::span<const std::uint8_t> bytes);
    // TLS close notification, then the socket is closed.
    void close();
    // The TCP connection is reset without a TLS close notification.
    void reset();

    // Blocks until a client has completed the handshake, or `timeout` passes.
    bool wait_for_client(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Blocks until at least `count` client messages were received.
    bool wait_for_received(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Blocks until the current client's connection has ended (the client
    // closed it or a read failed).
    bool wait_for_disconnect(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // The client messages of the current connection, in order of arrival.
    std::vector<network::messages::ClientMessage> received() const;
    // Client frames that did not decode.
    std::size_t undecodable_frames() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace test_support
