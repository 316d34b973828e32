#pragma once
// The frame's side of the game-server connection: opening it when the client
// enters Connecting, sending client messages, the logout window, and taking
// the server's messages each frame and raising them as events.
#include "engine/ecs/ecs.hpp"
#include "engine/state/state.hpp"
#include "engine/task/channel.hpp"
#include "engine/time/time.hpp"
#include "engine/time/timer.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/shared/core/ping_state.hpp"
#include "src/network/events/events.hpp"
#include "src/network/io_pool.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/network/messages/server_message.hpp"
#include "src/network/systems/connection.hpp"
#include "src/shared/network/send_message.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace network::systems {

// The game token for the next connection. Never logged.
struct LoginCredentials {
    std::string token;
};

// Opens a connection that logs in with `token`.
struct Connect {
    std::string token;
};

// The player asked to log out.
struct RequestLogout {};

inline constexpr std::chrono::seconds kLogoutWindow{2};

// Present for 2 seconds after a Logout was sent: a connection lost in that
// window is the expected end of the session.
struct LogoutRequested {
    engine::Timer timer{kLogoutWindow, engine::TimerMode::Once};
};

// Before the server has described the player, its messages are held back. A
// server that sends more than this many before doing so is not following the
// protocol; the connection is dropped rather than letting memory grow.
inline constexpr std::size_t kMaxHeldMessages = 10'000;

// The frame's ends of the connection task's channels. Exists exactly while a
// connection is in use; removing or replacing it ends the task once the
// messages already queued for the server are written.
struct ConnectionState {
    // Present until DescribePlayer has been dispatched: the messages that
    // arrived before it, oldest first.
    std::optional<std::vector<messages::ServerMessage>> held = std::vector<messages::ServerMessage>{};
    engine::Receiver<messages::ServerMessage> incoming;
    engine::Sender<messages::ClientMessage> outgoing;
    // Set once ConnectionLost was raised for this connection.
    bool lost = false;
};

// The set holding receive_messages; systems that must see the effects of
// this frame's messages order themselves after it.
struct ReceiveMessages {
    static constexpr std::string_view name = "ReceiveMessages";
};

// On entering Connecting: raises Connect with the stored token.
void connect(engine::Commands commands, engine::OptRes<LoginCredentials> credentials);

// Starts the connection task and queues Login as its first message.
// `settings` replaces the configured server address and extra CA when present.
void on_connect(engine::Trigger<Connect> event, engine::Res<core::systems::PingState> ping,
                engine::Res<IoTaskPool> pool, engine::OptRes<ConnectionSettings> settings,
                engine::Commands commands);

void on_send_message(engine::Trigger<SendMessage> event, engine::OptRes<ConnectionState> connection);

void on_request_logout(engine::Trigger<RequestLogout> event, engine::OptRes<ConnectionState> connection,
                       engine::Commands commands);

void expire_logout_request(engine::Commands commands, engine::ResMut<LogoutRequested> logout,
                           engine::Res<engine::Time> time);

void receive_messages(engine::Commands commands, engine::ResMut<ConnectionState> connection);

void on_login_error_cleanup(engine::Trigger<events::LoginError> event,
                            engine::OptRes<engine::State<core::GameState>> state, engine::Commands commands);

void on_client_outdated(engine::Trigger<events::ClientOutdated> event, engine::Commands commands);

void on_connection_lost_cleanup(engine::Trigger<events::ConnectionLost> event, engine::Commands commands);

// Queues the one event of `message` (nothing for Pong); its contents move
// into the event.
void dispatch_server_message(messages::ServerMessage message, engine::Commands& commands);

}  // namespace network::systems

// The debug forms of the two carriers of the game token hide it.
template <>
struct fmt::formatter<network::systems::LoginCredentials> : fmt::formatter<std::string_view> {
    auto format(const network::systems::LoginCredentials&, format_context& ctx) const {
        return fmt::format_to(ctx.out(), "LoginCredentials {{ token: <redacted> }}");
    }
};
template <>
struct fmt::formatter<network::systems::Connect> : fmt::formatter<std::string_view> {
    auto format(const network::systems::Connect&, format_context& ctx) const {
        return fmt::format_to(ctx.out(), "Connect {{ token: <redacted> }}");
    }
};
