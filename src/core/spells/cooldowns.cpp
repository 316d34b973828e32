/*
 * Works out from stored start times and durations how much of a cooldown is left at a given clock
 * reading; nothing is removed on expiry, so each query computes the answer afresh.
 */
#include "src/core/spells/cooldowns.hpp"

#include <algorithm>

namespace core::spells {

std::optional<CooldownProgress> cooldown_progress(const Cooldown& cooldown, Clock now) {
    const Clock end = cooldown.start + cooldown.duration;
    if (now >= end) return std::nullopt;
    const Clock remaining = end - now;
    const auto seconds = [](Clock d) { return static_cast<float>(std::chrono::duration<double>(d).count()); };
    // With start 10 s and duration 4 s, a reading of 11 s leaves 3 s and a fill of 1 - 3/4 = 0.25.
    return CooldownProgress{remaining, 1.0f - seconds(remaining) / seconds(cooldown.duration)};
}

std::optional<CooldownProgress> SpellCooldowns::remaining(const CooldownKey& key, Clock now) const {
    const auto group_index = static_cast<std::size_t>(key.group);
    std::optional<CooldownProgress> group;
    // The bounds check comes first because from_bits can yield group numbers up to 255.
    if (group_index < groups.size() && groups[group_index]) group = cooldown_progress(*groups[group_index], now);
    if (key.kind == CooldownKey::Kind::Group) return group;

    std::optional<CooldownProgress> own;
    if (const auto it = spells.find(key.spell); it != spells.end()) own = cooldown_progress(it->second, now);
    if (!own) return group;
    if (!group) return own;
    return own->remaining > group->remaining ? own : group;
}

bool SpellCooldowns::empty() const {
    return spells.empty() && std::none_of(groups.begin(), groups.end(), [](const auto& g) { return g.has_value(); });
}

}  // namespace core::spells
