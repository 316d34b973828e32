#pragma once
// Keeps the player's status bitset as the server sends it.
#include "engine/ecs/ecs.hpp"
#include "src/core/status/player_statuses.hpp"
#include "src/network/events/events.hpp"

namespace core::status {

// Stores every bitset, also an unchanged one, so each report counts as a
// change for the status icons.
void on_player_status_updated(engine::Trigger<network::events::PlayerStatusUpdated> event,
                              engine::ResMut<PlayerStatuses> statuses);

}  // namespace core::status
