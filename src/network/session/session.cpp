/*
 * Queues the removal of three session resources; dropping ConnectionState closes the frame's
 * channel ends, which ends a running connection task.
 */
#include "src/network/session/session.hpp"

#include "src/network/systems/systems.hpp"

namespace network::session {

void cleanup_session(engine::Commands commands) {
    commands.remove_resource<systems::ConnectionState>();
    commands.remove_resource<systems::LoginCredentials>();
    commands.remove_resource<systems::LogoutRequested>();
}

}  // namespace network::session
