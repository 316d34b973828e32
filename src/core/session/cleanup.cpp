#include "src/core/session/cleanup.hpp"

#include "src/core/session/session.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/core/status/player_statuses.hpp"

namespace core::session {

void cleanup_session(engine::Commands commands) {
    // TODO(ping): store 0 into the shared ping value at once, and queue a
    // fresh PingTimer first, once the ping store exists.
    commands.insert_resource(spells::SpellBook{});
    commands.insert_resource(spells::SpellCooldowns{});
    commands.insert_resource(status::PlayerStatuses{});
    commands.remove_resource<ActiveCharacter>();
}

}  // namespace core::session
