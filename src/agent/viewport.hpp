#pragma once
// Creatures out of view are not drawn: seen neither from the viewport centre
// nor from the player's own position.
#include "src/shared/agent/components.hpp"
#include "src/map/position.hpp"
#include "src/map/viewport.hpp"
#include "src/shared/player/components.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/transform/visibility.hpp"

namespace agent::viewport {

// Post-update, in game, before visibility propagation: with a viewport
// centre, every creature follows its parent when in view and is hidden
// otherwise (written only on a change). The player's position counts as a
// second centre when exactly one player creature exists.
void hide_agents_outside_viewport(
    engine::Res<map::viewport::ViewportCenter> center,
    engine::Query<const map::position::Position&, engine::With<player::components::Player>> player,
    engine::Query<const map::position::Position&, engine::Mut<engine::Visibility>, engine::With<components::Agent>>
        agents);

}  // namespace agent::viewport
