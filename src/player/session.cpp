/*
 * Clears what one game session leaves behind, so that the next one starts without its walks,
 * hover, mode or target.
 */
#include "src/player/session.hpp"

#include "src/shared/player/components.hpp"
#include "src/player/interaction/hover.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/movement.hpp"
#include "src/player/pathfinding.hpp"
#include "src/player/target.hpp"

namespace player::session {

void cleanup_session(engine::Query<engine::Entity, engine::With<hover_feedback::HoverOutline>> outlines,
                     engine::Commands commands) {
    for (engine::Entity e : outlines) commands.despawn(e);
    // Replaced, not removed: the plugin creates these only once, and the hover update runs in
    // every state, so they have to exist between sessions too.
    commands.insert_resource(movement::MovementQueue{});
    commands.insert_resource(movement::PlayerElevation{});
    commands.insert_resource(interaction::hover::MouseHoverState{});
    commands.insert_resource(interaction::mode::InteractionMode{});
    // For these, absence is the resting state; an AutoWalkTarget, for one, exists only while such
    // a walk runs.
    commands.remove_resource<components::PlayerInventory>();
    commands.remove_resource<pathfinding::AutoWalkTarget>();
    commands.remove_resource<interaction::intent::PendingWalkAction>();
    commands.remove_resource<interaction::mode::ContainerNavTarget>();
    commands.insert_resource(target::CombatTarget{});
}

}  // namespace player::session
