#pragma once
// The core module's share of the session clean-up.
#include "engine/ecs/ecs.hpp"

namespace core::session {

// Runs in SessionCleanup when InGame is left. Every reset is queued, so the
// other clean-up systems of the same stage still see the session's values
// (the action bar saves under ActiveCharacter before it goes).
void cleanup_session(engine::Commands commands);

}  // namespace core::session
