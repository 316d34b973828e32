// Casting: requests go to the server untouched; the server's report of a
// cast records the spell's and its group's cooldowns on the real-time clock.
#include "src/core/spells/spell_list.hpp"
#include "src/player/spells.hpp"
#include "tests/player/player_app.hpp"
#include "tests/support/log_capture.hpp"

#include <gtest/gtest.h>

namespace {

using core::spells::Cooldown;
using core::spells::CooldownKey;
using core::spells::SpellCooldowns;
using network::messages::SpellGroup;
using network::messages::SpellId;
using network::messages::SpellInfo;
using namespace std::chrono_literals;

// Fields other than the id and the group keep their default values, so a test built on this may
// rely on those two alone.
SpellInfo spell(std::uint16_t id, SpellGroup group) {
    SpellInfo s;
    s.id = SpellId{id};
    s.group = group;
    return s;
}

// Each row gives a report made at 10 s. The cast literal holds the spell id, the spell's cooldown
// and the group's cooldown, both in milliseconds: {7, 2000, 1000} must become {10s, 2s} for the
// spell and {10s, 1s} for Healing, a start followed by a duration.
TEST(CastReported, RecordsTheSpellAndItsGroupByTheSpellBook) {
    core::spells::SpellBook book;
    book.spells = std::vector<SpellInfo>{spell(7, SpellGroup::Healing), spell(8, SpellGroup::Attack)};
    struct Case {
        std::string name;
        network::messages::SpellCast cast;
        std::optional<Cooldown> spell_entry;
        std::optional<Cooldown> group_entry;  // of the spell's group (Healing for unknown spells)
        SpellGroup group;
    };
    const std::vector<Case> cases{
        {"both", {SpellId{7}, 2000, 1000}, Cooldown{10s, 2s}, Cooldown{10s, 1s}, SpellGroup::Healing},
        {"zeros record nothing", {SpellId{7}, 0, 0}, std::nullopt, std::nullopt, SpellGroup::Healing},
        {"a spell missing from the book: only its own", {SpellId{99}, 1500, 800}, Cooldown{10s, 1500ms},
         std::nullopt, SpellGroup::Healing},
        {"group only", {SpellId{8}, 0, 4000}, std::nullopt, Cooldown{10s, 4s}, SpellGroup::Attack},
    };
    for (const Case& c : cases) {
        // Fresh cooldowns for each row, since the rows reuse spell 7 and a leftover entry would
        // hide a missing one or spoil a row that expects none.
        SpellCooldowns cooldowns;
        // The capture has to exist before the cast is recorded, or the warning would be missed.
        test_support::LogCapture log;
        player::spells::record_cast(cooldowns, book, c.cast, 10s);
        const auto it = cooldowns.spells.find(c.cast.spell_id);
        // Spells live in a map, where no entry means no cooldown, while groups are an array of
        // optionals indexed by the enum. Turning the lookup into an optional lets both be compared
        // the same way.
        EXPECT_EQ(it == cooldowns.spells.end() ? std::nullopt : std::optional<Cooldown>(it->second), c.spell_entry)
            << c.name;
        EXPECT_EQ(cooldowns.groups[static_cast<std::size_t>(c.group)], c.group_entry) << c.name;
        bool warned = false;
        for (const std::string& line : log.lines())
            warned |= line.find("cast accepted for spell 99, which is not in the spell book") != std::string::npos;
        // Comparing the two booleans tests both directions: spell 99 must warn, and the spells in
        // the book must not.
        EXPECT_EQ(warned, c.cast.spell_id.value == 99) << c.name;
    }
}

TEST(CastReported, AnEarlierEntryStaysWhenTheNewValueIsZero) {
    core::spells::SpellBook book;
    book.spells = std::vector<SpellInfo>{spell(7, SpellGroup::Healing)};
    SpellCooldowns cooldowns;
    player::spells::record_cast(cooldowns, book, {SpellId{7}, 2000, 1000}, 10s);
    player::spells::record_cast(cooldowns, book, {SpellId{7}, 0, 0}, 11s);
    // The spell's entry still runs from 10 s for 2 s, so at 10.5 s there are 1500 ms left and 0.5
    // / 2 = 0.25 of it has passed. The group's entry would have only 500 ms left, so the longer
    // wait is the one reported.
    const auto left = cooldowns.remaining(CooldownKey::of_spell(SpellGroup::Healing, SpellId{7}), 10500ms);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->remaining, 1500ms);
    EXPECT_FLOAT_EQ(left->fill, 0.25f);
}

TEST(Casting, RequestsAreSentAndReportsUseTheRealTimeClock) {
    test_support::PlayerApp app;
    app.map.app.add_observer(engine::named<&core::spells::on_spell_list>());
    app.world().trigger(network::events::SpellListReceived{{{spell(7, SpellGroup::Support)}}});
    ASSERT_TRUE(app.read<core::spells::SpellBook>().spells.has_value());
    EXPECT_EQ(app.read<core::spells::SpellBook>().spells->size(), 1u);

    const network::messages::SpellTarget at = network::messages::SpellTarget::at_position({5, 6, 7});
    // The observers run inside trigger, so both messages can be checked without a frame in
    // between.
    app.world().trigger(player::spells::CastSpellRequested{SpellId{7}, at, std::string("utevo")});
    app.world().trigger(player::spells::CastSpellRequested{SpellId{7}, at, std::string("utevo")});
    ASSERT_EQ(app.sent().size(), 2u) << "no cooldown blocks a request";
    const network::messages::ClientMessage cast = network::messages::CastSpell{SpellId{7}, at, "utevo"};
    EXPECT_EQ(app.sent()[0], cast);

    // The clock is set by hand and no frame runs before the report, so the entries must start at
    // exactly 42 s.
    app.res<engine::RealTime>().elapsed = engine::Seconds(42.0);
    app.world().trigger(network::events::SpellCast{{SpellId{7}, 3000, 1000}});
    const auto& cooldowns = app.read<SpellCooldowns>();
    EXPECT_EQ(cooldowns.spells.at(SpellId{7}), (Cooldown{42s, 3s}));
    EXPECT_EQ(cooldowns.groups[static_cast<std::size_t>(SpellGroup::Support)], (Cooldown{42s, 1s}));
}

}  // namespace
