/*
 * Prepares a listening TLS socket in the constructor, where each failing step throws before a
 * server thread exists. A separate thread then runs the I/O context until it is stopped or has no
 * work left, so an accept queued after start() may come too late.
 */
#include "tools/server_kit/tls_listener.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace server_kit {

TlsListener::TlsListener(const CertificateFiles& files, const std::string& host, std::uint16_t port) {
    try {
        tls.use_certificate_chain_file(files.server_cert.string());
    } catch (const std::system_error& e) {
        throw std::runtime_error(fmt::format("cannot load the server certificate {}: {}", files.server_cert.string(),
                                             e.code().message()));
    }
    try {
        tls.use_private_key_file(files.server_key.string(), asio::ssl::context::pem);
    } catch (const std::system_error& e) {
        throw std::runtime_error(
            fmt::format("cannot load the server key {}: {}", files.server_key.string(), e.code().message()));
    }
    std::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) throw std::runtime_error(fmt::format("{:?} is not an IP address", host));
    const asio::ip::tcp::endpoint endpoint(address, port);
    const auto where = [&] { return fmt::format("{}:{}", host, port); };
    if (acceptor.open(endpoint.protocol(), ec); ec)
        throw std::runtime_error(fmt::format("cannot open a socket for {}: {}", where(), ec.message()));
    // Has to precede bind() to affect it.
    if (acceptor.set_option(asio::socket_base::reuse_address(true), ec); ec)
        throw std::runtime_error(fmt::format("cannot set up the socket for {}: {}", where(), ec.message()));
    if (acceptor.bind(endpoint, ec); ec)
        throw std::runtime_error(fmt::format("cannot listen on {}: {}", where(), ec.message()));
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec); ec)
        throw std::runtime_error(fmt::format("cannot listen on {}: {}", where(), ec.message()));
    // For port 0 the system picks the number at bind, so it is read back here.
    port_ = acceptor.local_endpoint().port();
}

TlsListener::~TlsListener() { stop(); }

void TlsListener::start() {
    thread_ = std::thread([this] { io.run(); });
}

void TlsListener::stop() {
    // Without this, a pending accept would keep run() going and the join would hang.
    io.stop();
    // Skips the join on a repeated stop() or one without start(). Must not run on the server
    // thread, which cannot join itself.
    if (thread_.joinable()) thread_.join();
}

}  // namespace server_kit
