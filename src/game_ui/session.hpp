#pragma once
// The interface's share of the session clean-up.
#include "engine/ecs/ecs.hpp"

namespace game_ui::session {

// Runs in SessionCleanup when InGame is left: modal dialogs count from 0
// again, so the next one opened has global z 101, no dock is hovered (the
// docks go with the game interface), neither the skills nor a shop of this
// character reach the next session, and the end-of-session marker goes.
void cleanup_session(engine::Commands commands);

}  // namespace game_ui::session
