#pragma once
// The spell and spell-group cooldowns the server has started, and how long
// each still runs, for the cooldown overlays.
//
// Times are readings of the application's real-time clock (time since the
// program started) in whole nanoseconds, so that remaining times shown in
// tenths of a second round the same way every frame.
#include "src/network/messages/value_types.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

namespace core::spells {

using Clock = std::chrono::nanoseconds;

// One cooldown: it runs from `start` until `start` + `duration`.
struct Cooldown {
    Clock start{0};
    Clock duration{0};
    friend bool operator==(const Cooldown&, const Cooldown&) = default;
};

// A running cooldown seen at one reading: the time left and the part gone,
// 0 at the start, growing towards 1.
struct CooldownProgress {
    Clock remaining{0};
    float fill = 0;
};

// What a cooldown display asks about: a spell (with its group, whose
// cooldown also holds it back) or a spell group.
struct CooldownKey {
    enum class Kind : std::uint8_t { Spell, Group };
    Kind kind = Kind::Group;
    network::messages::SpellGroup group = network::messages::SpellGroup::Attack;
    network::messages::SpellId spell;  // Spell only

    static CooldownKey of_spell(network::messages::SpellGroup group, network::messages::SpellId spell) {
        return {Kind::Spell, group, spell};
    }
    static CooldownKey of_group(network::messages::SpellGroup group) { return {Kind::Group, group, {}}; }
    // The packed form the action-bar cells keep: bit 0 set names the group
    // in bits 8 to 15; bit 0 clear names the spell in bits 16 to 31 with its
    // group in bits 8 to 15. A group number past the last group names no
    // group, so nothing runs for it.
    static CooldownKey from_bits(std::uint32_t bits) {
        const auto group = static_cast<network::messages::SpellGroup>((bits >> 8) & 0xFF);
        if (bits & 1) return of_group(group);
        return of_spell(group, network::messages::SpellId{static_cast<std::uint16_t>(bits >> 16)});
    }
    friend bool operator==(const CooldownKey&, const CooldownKey&) = default;
};

// Nothing at or after the cooldown's end (a remaining time of exactly 0
// counts as ended).
std::optional<CooldownProgress> cooldown_progress(const Cooldown& cooldown, Clock now);

// The last cooldown of each group (by SpellGroup: Attack, Healing, Support)
// and of each spell. Entries stay for the whole session; one whose end has
// passed simply reports nothing.
struct SpellCooldowns {
    std::array<std::optional<Cooldown>, 3> groups;
    std::map<network::messages::SpellId, Cooldown> spells;

    // A group key: its group's cooldown. A spell key: the spell's own or its
    // group's, whichever has longer to run (the group's on a tie).
    std::optional<CooldownProgress> remaining(const CooldownKey& key, Clock now) const;
    bool empty() const;
};

}  // namespace core::spells
