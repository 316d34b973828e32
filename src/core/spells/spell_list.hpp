#pragma once
// The spell list the server sends replaces the spell book whole.
#include "src/core/spells/spell_book.hpp"
#include "src/network/events/events.hpp"

#include "engine/ecs/ecs.hpp"

namespace core::spells {

void on_spell_list(engine::Trigger<network::events::SpellListReceived> event, engine::ResMut<SpellBook> book);

}  // namespace core::spells
