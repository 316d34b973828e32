#pragma once
// What every loopback TLS server of the tests needs: a server TLS context with
// the test certificate and key, an acceptor listening on an ephemeral port of
// 127.0.0.1, and an I/O context run on the server's own thread. The servers
// built on it add their own accepting and sessions.
#include "tests/support/tls_cert.hpp"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <cstdint>
#include <thread>

namespace test_support {

class TlsLoopbackServer {
public:
    // Loads the server certificate and key of `files` and starts listening;
    // nothing is accepted until the owner queues an accept and calls start().
    explicit TlsLoopbackServer(const TlsFiles& files);
    // Stops, if the owner has not.
    ~TlsLoopbackServer();
    TlsLoopbackServer(const TlsLoopbackServer&) = delete;
    TlsLoopbackServer& operator=(const TlsLoopbackServer&) = delete;

    // Runs the I/O context on the server's thread.
    void start();
    // Stops the I/O context and joins its thread. Owners call it before
    // their own state goes, since the handlers on that thread use it; queued
    // handlers (and the sessions they hold) are freed with the I/O context.
    void stop();

    // Declared before the I/O context: sessions destroyed with its queued
    // handlers still use it.
    asio::ssl::context tls{asio::ssl::context::tls_server};
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io};

    // Kept apart: the acceptor belongs to the server thread once it runs.
    std::uint16_t port() const { return port_; }

private:
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace test_support
