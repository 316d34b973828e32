#pragma once
// The background half of the game-server connection: TCP, TLS 1.3 and the
// loop that writes client messages and forwards server messages. It meets the
// frame only through its two channels and the ping slot.
#include "engine/error/expected.hpp"
#include "engine/task/channel.hpp"
#include "src/config/client_config.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/network/messages/server_message.hpp"
#include "src/shared/core/ping_state.hpp"

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

namespace network::systems {

// Failures of the connect step that the client detects itself.
struct ConnectError {
    enum class Kind { Address, ServerName, ExtraCa, EmptyExtraCa, Tls };
    Kind kind;
    std::string subject;  // the address, host, extra CA path or TLS library text
    std::string detail;   // ExtraCa: the PEM reader's error

    std::string message() const;
    std::string debug() const;
};

// Where to connect and what to trust besides the system's store.
struct ConnectionSettings {
    std::string server_address;
    std::optional<std::string> extra_ca;
    // The longest the TCP connect and the TLS handshake may take together.
    std::chrono::milliseconds connect_limit{std::chrono::seconds(30)};

    static ConnectionSettings from(const config::ClientConfig& config);
};

// The TLS server name and the resolver's host and port of a host:port text:
// split at the last colon, brackets trimmed from the host.
struct ServerTarget {
    std::string host;
    std::string port;
    bool is_ip = false;
};
engine::Expected<ServerTarget, ConnectError> parse_server_address(std::string_view address);

// Runs one connection to its end. Reads the process-wide configuration when
// `settings` is empty. Releases the channels when it returns: the closing of
// `incoming` is how the frame learns the connection is over.
void connection_task(std::optional<ConnectionSettings> settings, engine::Receiver<messages::ClientMessage> outgoing,
                     engine::Sender<messages::ServerMessage> incoming, core::systems::PingSlot ping,
                     std::stop_token stop);

}  // namespace network::systems
