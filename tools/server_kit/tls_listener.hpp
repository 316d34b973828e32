#pragma once
// What every TLS server here needs: a server TLS context with a certificate
// and key, an acceptor listening on an address of this machine, and an I/O
// context run on the server's own thread. The servers built on it add their
// own accepting and sessions.
#include "tools/server_kit/certificates.hpp"

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <cstdint>
#include <string>
#include <thread>

namespace server_kit {

class TlsListener {
public:
    // Loads the server certificate and key of `files` and starts listening
    // on `host`:`port` (port 0 picks a free one); nothing is accepted until
    // the owner queues an accept and calls start(). Throws
    // std::runtime_error, naming the file or the address, when the
    // certificate or key cannot be loaded or the address cannot be bound.
    explicit TlsListener(const CertificateFiles& files, const std::string& host = "127.0.0.1",
                         std::uint16_t port = 0);
    // Stops, if the owner has not.
    ~TlsListener();
    TlsListener(const TlsListener&) = delete;
    TlsListener& operator=(const TlsListener&) = delete;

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

}  // namespace server_kit
