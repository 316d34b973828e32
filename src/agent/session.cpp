/*
 * Ends a session for creatures by queueing a despawn for each and replacing the instance table
 * with a default-built one.
 */
#include "src/agent/session.hpp"

namespace agent::session {

void cleanup_session(engine::Query<engine::Entity, engine::With<components::Agent>> agents,
                     engine::ResMut<instancing::AgentInstances> instances, engine::Commands commands) {
    for (engine::Entity e : agents) commands.despawn(e);
    instances.set(instancing::AgentInstances{});
}

}  // namespace agent::session
