#pragma once
// The interface's share of the session clean-up.
#include "engine/ecs/ecs.hpp"

namespace game_ui::session {

// Runs in SessionCleanup when InGame is left and queues, in this order: a
// fresh chat (only the local channel) and chat mode off, modal dialogs
// counting from 0 again (the next one opened has global z 101), no dock
// hovered, neither the skills nor a shop of this character, the removal of
// the top bar's entities and of the end-of-session marker. The game
// interface itself, docks included, goes with its root.
void cleanup_session(engine::Commands commands);

}  // namespace game_ui::session
