/*
 * Holds the frame's half of the game connection. Entering Connecting triggers Connect, whose
 * observer starts the background task and stores the frame's channel ends in ConnectionState.
 * SendMessage events go out through that resource, and receive_messages turns what comes in into
 * events, holding messages back until the player has been described. Removing ConnectionState
 * closes both channels, so the clean-up observers need do nothing more to end the task.
 */
#include "src/network/systems/systems.hpp"

#include "src/logging/target.hpp"

#include <type_traits>
#include <utility>
#include <variant>

namespace network::systems {

namespace {

auto logger() { return logging::target<"network::systems">(); }

}  // namespace

void connect(engine::Commands commands, engine::OptRes<LoginCredentials> credentials) {
    // The game-token step inserts them before it enters Connecting.
    if (!credentials) return logger()->error("Connecting was entered without login credentials");
    commands.trigger(Connect{credentials->token});
}

void on_connect(engine::Trigger<Connect> event, engine::Res<core::systems::PingState> ping,
                engine::Res<IoTaskPool> pool, engine::OptRes<ConnectionSettings> settings,
                engine::Commands commands) {
    auto [out_tx, out_rx] = engine::channel<messages::ClientMessage>();
    auto [in_tx, in_rx] = engine::channel<messages::ServerMessage>();

    std::optional<ConnectionSettings> chosen;
    // The settings are copied for the task's thread; without the resource, chosen stays empty and
    // connection_task reads the configuration itself.
    if (settings) chosen = *settings;
    // The task is detached, so no handle is kept here: it ends through its channels or the stop
    // token.
    pool->pool
        ->spawn([chosen = std::move(chosen), out_rx = std::move(out_rx), in_tx = std::move(in_tx),
                 slot = ping->slot](std::stop_token stop) mutable {
            connection_task(std::move(chosen), std::move(out_rx), std::move(in_tx), std::move(slot), std::move(stop));
        })
        .detach();

    // Queued before anything else can be, so it is the first frame written.
    if (!out_tx.send(messages::Login{event->token})) logger()->error("Connection failed");

    // The list starts present but empty, which puts receive_messages into its holding phase.
    commands.insert_resource(ConnectionState{std::vector<messages::ServerMessage>{}, std::move(in_rx), std::move(out_tx)});
}

void on_send_message(engine::Trigger<SendMessage> event, engine::OptRes<ConnectionState> connection) {
    if (!connection) return;
    // Sending fails once the task has released its receiver; the message is then dropped and
    // logged.
    if (!connection->outgoing.send(event->message)) {
        logger()->error("Error sending client message: {}", "the connection has ended");
    }
}

void on_request_logout(engine::Trigger<RequestLogout>, engine::OptRes<ConnectionState> connection,
                       engine::Commands commands) {
    if (!connection) return;
    // The logout message takes the usual SendMessage path, and the resource then opens the window
    // that expire_logout_request closes.
    commands.trigger(SendMessage{messages::Logout{}});
    commands.insert_resource(LogoutRequested{});
}

void expire_logout_request(engine::Commands commands, engine::ResMut<LogoutRequested> logout,
                           engine::Res<engine::Time> time) {
    auto& timer = logout.edit().timer;
    timer.tick(time->delta);
    if (timer.just_finished()) commands.remove_resource<LogoutRequested>();
}

void receive_messages(engine::Commands commands, engine::ResMut<ConnectionState> connection) {
    // Only `held` is written below; reading the channel is not a change.
    auto& state = connection.bypass_change_detection();
    // lost lets the loss be announced once, even if this system runs again before the resource is
    // removed.
    if (state.lost) return;
    // Closed is tested before empty, because nothing can be added after closing. Messages still
    // queued at the close are delivered first, and a later run reports the loss.
    if (state.incoming.is_closed() && state.incoming.is_empty()) {
        state.lost = true;
        commands.trigger(events::ConnectionLost{});
        return;
    }
    if (!state.held) {
        while (auto next = state.incoming.try_recv()) dispatch_server_message(std::move(*next), commands);
        return;
    }
    while (auto next = state.incoming.try_recv()) {
        // The player's description overtakes the held messages, which follow in arrival order.
        // From A, B, DescribePlayer, C the events are DescribePlayer, A, B; C stays in the channel
        // for the next run, which no longer holds anything.
        if (std::holds_alternative<messages::DescribePlayer>(*next)) {
            dispatch_server_message(std::move(*next), commands);
            for (auto& held : *state.held) dispatch_server_message(std::move(held), commands);
            state.held.reset();
            connection.set_changed();
            return;
        }
        // A login error is passed on at once, since no description may ever follow it to free the
        // held messages.
        if (std::holds_alternative<messages::LoginError>(*next)) {
            dispatch_server_message(std::move(*next), commands);
            return;
        }
        // The limit is tested before adding, so the list can fill to kMaxHeldMessages and the next
        // ordinary message ends the connection.
        if (state.held->size() >= kMaxHeldMessages) {
            logger()->error("the server sent more than {} messages before describing the player; dropping the connection",
                            kMaxHeldMessages);
            state.held->clear();
            state.lost = true;
            commands.trigger(events::ConnectionLost{});
            return;
        }
        state.held->push_back(std::move(*next));
        connection.set_changed();
    }
}

void on_login_error_cleanup(engine::Trigger<events::LoginError>, engine::OptRes<engine::State<core::GameState>> state,
                            engine::Commands commands) {
    // Only an error during Connecting drops the connection here; in other states it is left alone.
    if (state && state->value == core::GameState::Connecting) commands.remove_resource<ConnectionState>();
}

void on_client_outdated(engine::Trigger<events::ClientOutdated>, engine::Commands commands) {
    logger()->error("Client is outdated: the server sent game data this client does not have");
    commands.remove_resource<ConnectionState>();
}

void on_connection_lost_cleanup(engine::Trigger<events::ConnectionLost>, engine::Commands commands) {
    commands.remove_resource<ConnectionState>();
}

void dispatch_server_message(messages::ServerMessage message, engine::Commands& commands) {
    std::visit(
        [&commands](auto&& m) {
            using M = std::decay_t<decltype(m)>;
            // Pongs raise no event; the connection task has already used them to update the ping
            // slot.
            if constexpr (std::is_same_v<M, messages::Pong>) {
                return;
            } else if constexpr (std::is_same_v<M, messages::FloatingText>) {
                commands.trigger(events::ShowFloatingText{{std::move(m)}, std::nullopt});
            } else {
                // EventFor picks the event type at compile time from the message type, so each
                // remaining message becomes its own event.
                commands.trigger(typename events::EventFor<M>::type{{std::move(m)}});
            }
        },
        std::move(message));
}

}  // namespace network::systems
