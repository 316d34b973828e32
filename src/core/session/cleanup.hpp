#pragma once
// The core module's share of the session clean-up.
#include "engine/ecs/ecs.hpp"
#include "src/core/systems/ping.hpp"

namespace core::session {

// Runs in SessionCleanup when InGame is left. Every reset is queued, so the
// other clean-up systems of the same stage still see the session's values
// (the action bar saves under ActiveCharacter before it goes).
// The ping readout goes back to 0 at once, before any queued change.
void cleanup_session(engine::Commands commands, engine::OptRes<systems::PingState> ping);

}  // namespace core::session

namespace core::session {

// The clean-up body shared by the world-text, missile and effect modules:
// every entity carrying `Marker` is despawned with its descendants.
template <class Marker>
void despawn_all(engine::Query<engine::Entity, engine::With<Marker>>& marked, engine::Commands& commands) {
    marked.for_each([&](engine::Entity e) { commands.despawn(e); });
}

}  // namespace core::session
