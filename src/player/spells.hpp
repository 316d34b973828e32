#pragma once
// Casting: every request goes to the server, which decides; a cooldown is
// recorded only when the server reports the cast.
#include "src/core/spells/cooldowns.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/network/events/events.hpp"
#include "src/network/messages/value_types.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/time/time.hpp"

#include <optional>
#include <string>

namespace player::spells {

// Raised by the action bar and by the click that ends spell targeting.
struct CastSpellRequested {
    network::messages::SpellId spell_id;
    network::messages::SpellTarget target;
    std::optional<std::string> param;
};

// Sends CastSpell with the request's fields; no check, nothing recorded.
void on_cast_spell_requested(engine::Trigger<CastSpellRequested> event, engine::Commands commands);

// Records the cooldowns of a cast the server accepted, at the real-time
// clock's reading: the spell's own when not 0, and its group's when not 0
// and the spell is in the spell book (whose entry names the group).
void record_cast(core::spells::SpellCooldowns& cooldowns, const core::spells::SpellBook& book,
                 const network::messages::SpellCast& cast, core::spells::Clock now);

void on_spell_cast(engine::Trigger<network::events::SpellCast> event, engine::Res<engine::RealTime> clock,
                   engine::Res<core::spells::SpellBook> book, engine::ResMut<core::spells::SpellCooldowns> cooldowns);

}  // namespace player::spells
