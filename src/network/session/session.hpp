#pragma once
// The network's share of the session clean-up.
#include "engine/ecs/ecs.hpp"

namespace network::session {

// Runs in SessionCleanup when InGame is left: drops the connection, the game
// token and a running logout window.
void cleanup_session(engine::Commands commands);

}  // namespace network::session
