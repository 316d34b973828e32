/*
 * Returns the session's core state to its starting values when the game is left, so that the next
 * session inherits nothing from it.
 */
#include "src/core/session/cleanup.hpp"

#include "src/shared/core/session.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/core/status/player_statuses.hpp"

namespace core::session {

void cleanup_session(engine::Commands commands, engine::OptRes<systems::PingState> ping) {
    // Zeroed in place, not replaced, so whoever shares the slot sees the reset.
    if (ping) ping->slot->store(0, std::memory_order_relaxed);
    commands.insert_resource(systems::PingTimer{});
    commands.insert_resource(spells::SpellBook{});
    commands.insert_resource(spells::SpellCooldowns{});
    commands.insert_resource(status::PlayerStatuses{});
    commands.remove_resource<ActiveCharacter>();
}

}  // namespace core::session
