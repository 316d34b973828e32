#pragma once
// The player's combat target and the red square drawn under it.
//
// Every change the client makes to the target (attack, stop attacking,
// Escape) changes `target` and `sequence` together, raises `sequence` by
// one, redraws the square and tells the server through an Attack intent
// carrying the new sequence. The server's TargetLost names the sequence of
// the target it cancels; a stale one changes nothing.
#include "src/map/storage.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/value_types.hpp"

#include "engine/ecs/ecs.hpp"

#include <cstdint>
#include <optional>

namespace player::target {

struct CombatTarget {
    std::optional<network::messages::AgentId> target;
    std::uint32_t sequence = 0;
};

// On the one square entity under the targeted creature.
struct TargetSquare {};

// Sets the target (none: stops attacking) the client's way: sequence + 1,
// the square redrawn, and the Attack intent raised for the server.
void change_target(CombatTarget& combat, std::optional<network::messages::AgentId> creature,
                   const map::storage::Map& map, const engine::Query<engine::Entity, engine::With<TargetSquare>>& squares,
                   engine::Commands& commands);

// Despawns every target square; spawns a new one under the creature when
// one is given and the Map knows its entity.
void place_target_square(engine::Commands& commands, std::optional<network::messages::AgentId> creature,
                         const map::storage::Map& map,
                         const engine::Query<engine::Entity, engine::With<TargetSquare>>& squares);

void on_target_lost(engine::Trigger<network::events::TargetLost> event, engine::ResMut<CombatTarget> combat,
                    engine::Res<map::storage::Map> map,
                    engine::Query<engine::Entity, engine::With<TargetSquare>> squares, engine::Commands commands);

}  // namespace player::target
