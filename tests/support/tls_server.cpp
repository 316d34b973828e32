/*
 * Listens from construction on, and runs handlers on one thread between start() and stop().
 */
#include "tests/support/tls_server.hpp"

namespace test_support {

TlsLoopbackServer::TlsLoopbackServer(const TlsFiles& files) {
    tls.use_certificate_chain_file(files.server_cert.string());
    tls.use_private_key_file(files.server_key.string(), asio::ssl::context::pem);
    // Port 0 makes the system choose.
    asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.bind(endpoint);
    acceptor.listen();
    port_ = acceptor.local_endpoint().port();
}

TlsLoopbackServer::~TlsLoopbackServer() { stop(); }

void TlsLoopbackServer::start() {
    thread_ = std::thread([this] { io.run(); });
}

void TlsLoopbackServer::stop() {
    io.stop();
    // Not joinable before start() or after an earlier stop(), so the destructor can repeat the
    // call.
    if (thread_.joinable()) thread_.join();
}

}  // namespace test_support
