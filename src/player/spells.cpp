/*
 * Carries spell casts in both directions: a cast request becomes a network message, and a cast
 * reported back starts the cooldowns. Nothing is recorded at the request, so a cooldown begins
 * only with the report.
 */
#include "src/player/spells.hpp"

#include "src/shared/network/send_message.hpp"

#include "src/logging/target.hpp"

#include <algorithm>
#include <chrono>

namespace player::spells {

namespace {
auto logger() { return logging::target<"player::spells">(); }
}  // namespace

void on_cast_spell_requested(engine::Trigger<CastSpellRequested> event, engine::Commands commands) {
    commands.trigger(network::systems::SendMessage{
        network::messages::CastSpell{event->spell_id, event->target, event->param}});
}

void record_cast(core::spells::SpellCooldowns& cooldowns, const core::spells::SpellBook& book,
                 const network::messages::SpellCast& cast, core::spells::Clock now) {
    using std::chrono::milliseconds;
    // Zero leaves an earlier entry as it is; 2000 stores a cooldown of two seconds starting at
    // now, replacing any previous one.
    if (cast.spell_cooldown_ms != 0)
        cooldowns.spells[cast.spell_id] = core::spells::Cooldown{now, milliseconds(cast.spell_cooldown_ms)};

    // Stays null both when the book has no spell list yet and when the list lacks this id.
    const network::messages::SpellInfo* info = nullptr;
    if (book.spells) {
        const auto it = std::find_if(book.spells->begin(), book.spells->end(),
                                     [&](const auto& s) { return s.id == cast.spell_id; });
        if (it != book.spells->end()) info = &*it;
    }
    if (!info) {
        logger()->warn("cast accepted for spell {}, which is not in the spell book; its group cooldown is not shown",
                       cast.spell_id.value);
        return;
    }
    // The group serves as an index, so one at or past the end of the array is skipped.
    const auto group = static_cast<std::size_t>(info->group);
    if (cast.group_cooldown_ms != 0 && group < cooldowns.groups.size())
        cooldowns.groups[group] = core::spells::Cooldown{now, milliseconds(cast.group_cooldown_ms)};
}

void on_spell_cast(engine::Trigger<network::events::SpellCast> event, engine::Res<engine::RealTime> clock,
                   engine::Res<core::spells::SpellBook> book, engine::ResMut<core::spells::SpellCooldowns> cooldowns) {
    record_cast(cooldowns.edit(), *book, *event, std::chrono::round<core::spells::Clock>(clock->elapsed));
}

}  // namespace player::spells
