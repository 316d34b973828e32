/*
 * Stores the received spell list through edit(), which marks the book changed.
 */
#include "src/core/spells/spell_list.hpp"

namespace core::spells {

void on_spell_list(engine::Trigger<network::events::SpellListReceived> event, engine::ResMut<SpellBook> book) {
    book.edit().spells = event->spells;
}

}  // namespace core::spells
