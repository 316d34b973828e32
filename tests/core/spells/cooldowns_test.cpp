// How long a spell or spell group still cools down, as the overlays ask.
#include "src/core/spells/cooldowns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core::spells {
namespace {

using network::messages::SpellGroup;
using network::messages::SpellId;
using namespace std::chrono_literals;

// Spell 7 (Healing) cast at 10 s with a 2 s cooldown and a 1 s group
// cooldown; spell 9 (Healing) cast at 10 s with a 1 s cooldown.
SpellCooldowns after_casts() {
    SpellCooldowns c;
    // The pair is start and length, so this spell runs until 12 s and spell 9 until 11 s.
    c.spells[SpellId{7}] = {10s, 2s};
    c.spells[SpellId{9}] = {10s, 1s};
    // Groups are indexed by the enum's number, so the group runs until 11 s.
    c.groups[static_cast<std::size_t>(SpellGroup::Healing)] = Cooldown{10s, 1s};
    return c;
}

// Remaining is start plus length minus now, and fill is the elapsed share. For spell 7 at 10.5 s
// the spell has 1.5 s left and the group 0.5 s, so the spell's applies with fill 0.5 / 2 = 0.25.
// The end itself no longer counts as running.
TEST(SpellCooldowns, TheLongerOfSpellAndGroupApplies) {
    struct Case {
        std::string name;
        CooldownKey key;
        Clock now;
        std::optional<Clock> remaining;
        float fill;
    };
    const auto spell7 = CooldownKey::of_spell(SpellGroup::Healing, SpellId{7});
    const auto spell9 = CooldownKey::of_spell(SpellGroup::Healing, SpellId{9});
    const auto healing = CooldownKey::of_group(SpellGroup::Healing);
    // A packed key holds the spell id from bit 16 and the group from bit 8; a low byte of 1 marks
    // a group key. Group 9 does not exist and must yield nothing.
    const std::vector<Case> cases{
        {"the spell's own, the longer", spell7, 10500ms, 1500ms, 0.25f},
        {"the group has ended: the spell's", spell7, 11500ms, 500ms, 0.75f},
        {"both ended", spell7, 12s, std::nullopt, 0},
        {"the group alone", healing, 10250ms, 750ms, 0.25f},
        {"equal times: the group's", spell9, 10500ms, 500ms, 0.5f},
        {"exactly at the end", healing, 11s, std::nullopt, 0},
        {"a group never started", CooldownKey::of_group(SpellGroup::Attack), 10500ms, std::nullopt, 0},
        {"a spell never cast, its group running", CooldownKey::of_spell(SpellGroup::Healing, SpellId{3}), 10500ms,
         500ms, 0.5f},
        {"a spell never cast in an idle group", CooldownKey::of_spell(SpellGroup::Support, SpellId{3}), 10500ms,
         std::nullopt, 0},
        {"packed spell key 7 of Healing", CooldownKey::from_bits((7u << 16) | (1u << 8)), 10500ms, 1500ms, 0.25f},
        {"packed group key Healing", CooldownKey::from_bits((1u << 8) | 1u), 10250ms, 750ms, 0.25f},
        {"packed key of a group that does not exist", CooldownKey::from_bits((9u << 8) | 1u), 10500ms, std::nullopt,
         0},
    };
    const SpellCooldowns cooldowns = after_casts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = cooldowns.remaining(c.key, c.now);
        ASSERT_EQ(got.has_value(), c.remaining.has_value());
        // Cases without a remaining time stop here, so their fill of 0 is never compared.
        if (!got) continue;
        EXPECT_EQ(got->remaining, *c.remaining);
        EXPECT_FLOAT_EQ(got->fill, c.fill);
    }
}

TEST(SpellCooldowns, ALengthOfZeroNeverRuns) {
    // Even at its very start a zero length yields nothing, so no fill is needed for 0 / 0.
    EXPECT_FALSE(cooldown_progress(Cooldown{5s, 0s}, 5s));
    EXPECT_TRUE(SpellCooldowns{}.empty());
    EXPECT_FALSE(after_casts().empty());
}

}  // namespace
}  // namespace core::spells
