/*
 * Overwrites the whole stored bitset with each server report, so conditions missing from it are
 * cleared.
 */
#include "src/core/status/status.hpp"

namespace core::status {

void on_player_status_updated(engine::Trigger<network::events::PlayerStatusUpdated> event,
                              engine::ResMut<PlayerStatuses> statuses) {
    statuses.edit().bits = event->status;
}

}  // namespace core::status
