#pragma once
// The module's part of the end of a game session.
#include "src/player/hover_feedback.hpp"

#include "engine/ecs/ecs.hpp"

namespace player::session {

// On leaving the game: the hover outline goes; the move queue, elevation,
// hover state, interaction mode and combat target start afresh; the
// equipment, a click-walk and its pending action, and the container
// navigation target are removed.
void cleanup_session(engine::Query<engine::Entity, engine::With<hover_feedback::HoverOutline>> outlines,
                     engine::Commands commands);

}  // namespace player::session
