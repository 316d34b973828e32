#pragma once
// The end of a game session for creatures.
#include "src/shared/agent/components.hpp"
#include "src/agent/instancing.hpp"

#include "engine/ecs/ecs.hpp"

namespace agent::session {

// On leaving the game: despawns every creature with its plate and starts an
// empty instance table, so the next session's first creature gets slot 0.
// The materials and the instance buffer stay.
void cleanup_session(engine::Query<engine::Entity, engine::With<components::Agent>> agents,
                     engine::ResMut<instancing::AgentInstances> instances, engine::Commands commands);

}  // namespace agent::session
