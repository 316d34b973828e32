// Leaving InGame runs the SessionCleanup set once: every member still sees
// the session's resources, and after the transition they are reset.
#include "src/shared/core/game_state.hpp"
#include "src/core/plugin.hpp"
#include "src/shared/core/session.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/core/status/player_statuses.hpp"
#include "src/core/systems/ping.hpp"

#include "engine/app/app.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

using core::GameState;
using core::session::ActiveCharacter;
using core::session::SessionCleanup;
using core::spells::SpellBook;
using core::spells::SpellCooldowns;
using core::status::PlayerStatuses;
namespace messages = network::messages;

// What one clean-up member found when it ran.
struct Seen {
    // Stays empty if the resource was already gone. The other two defaults equal the reset values,
    // so a probe that ran too late would record exactly these and fail the test.
    std::optional<std::uint32_t> character;
    bool had_spell_list = false;
    std::uint32_t statuses = 0;
};
// A resource that gains one record per run, so its size is the number of times the clean-up set
// ran.
struct Probe {
    std::vector<Seen> runs;
};

class SessionEndTest : public ::testing::Test {
protected:
    SessionEndTest() {
        app.add_plugin(core::CorePlugin{});
        app.init_state(GameState::LoadingAssets);
        app.insert_resource(Probe{});
        // Registered after the core clean-up, so it runs after it in the same
        // stage: it must still see the values the core clean-up resets.
        app.add_systems(engine::OnExit(GameState::InGame),
                        [](engine::OptRes<ActiveCharacter> character, engine::Res<SpellBook> book,
                           engine::Res<PlayerStatuses> statuses, engine::ResMut<Probe> probe) {
                            Seen seen;
                            // The character is an optional resource because sessions may end
                            // without one; it is tested before it is read.
                            if (character) seen.character = character->id;
                            seen.had_spell_list = book->spells.has_value();
                            seen.statuses = statuses->bits;
                            probe.edit().runs.push_back(seen);
                        })
            .in_set<SessionCleanup>();
        // Runs one frame in the initial state before a test asks for its first change.
        app.update();
    }

    // Requests a state and runs a single frame, then checks that the change took effect within it.
    // A failed ASSERT leaves only this function, so the calling test carries on.
    void go(GameState state) {
        app.world().resource_mut<engine::PendingState<GameState>>()->edit().value = state;
        app.update();
        ASSERT_EQ(app.world().resource<engine::State<GameState>>()->value, state);
    }

    // Walks from the login screen into InGame and gives the session's resources values that differ
    // from their reset ones, so a forgotten reset is visible. The app is left in InGame; the
    // caller ends the session.
    void play_session(std::uint32_t character) {
        go(GameState::LoginScreen);
        // Inserted before connecting, as the character is chosen while the login screen is still
        // up.
        app.insert_resource(ActiveCharacter{character});
        go(GameState::Connecting);
        go(GameState::InGame);
        messages::SpellInfo spell;
        spell.name = "Light";
        SpellBook book;
        // The emplace makes the optional list present, and the presence of that list is what the
        // probe records.
        book.spells.emplace().push_back(spell);
        app.insert_resource(std::move(book));
        SpellCooldowns cooldowns;
        cooldowns.groups[0] = core::spells::Cooldown{std::chrono::seconds(1), std::chrono::seconds(2)};
        app.insert_resource(std::move(cooldowns));
        app.insert_resource(PlayerStatuses{0b101});
        // The slot is written through its pointer, so read access to the resource is enough. After
        // the session micros() must read 0 again.
        app.world().resource<core::systems::PingState>()->slot->store(37);
        // Part-way to the next ping, as a session leaves it.
        app.world().resource_mut<core::systems::PingTimer>()->edit().timer.tick(engine::Seconds{1.5});
    }

    // Looks the resource up on each call, so a test sees the runs added by the latest frame.
    const Probe& probe() { return *app.world().resource<Probe>(); }

    engine::App app;
};

TEST_F(SessionEndTest, CleanupSeesTheSessionThenItsResourcesAreReset) {
    play_session(42);
    go(GameState::LoginScreen);

    // Fatal on a mismatch, because the lines below index the first run.
    ASSERT_EQ(probe().runs.size(), 1u);
    EXPECT_EQ(probe().runs[0].character, 42u);
    EXPECT_TRUE(probe().runs[0].had_spell_list);
    EXPECT_EQ(probe().runs[0].statuses, 0b101u);

    auto& world = app.world();
    // The character is removed altogether, while the other resources stay in the world and go back
    // to their empty values.
    EXPECT_FALSE(world.has_resource<ActiveCharacter>());
    EXPECT_FALSE(world.resource<SpellBook>()->spells.has_value());
    EXPECT_TRUE(world.resource<SpellCooldowns>()->empty());
    EXPECT_EQ(world.resource<PlayerStatuses>()->bits, 0u);
    EXPECT_EQ(world.resource<core::systems::PingState>()->micros(), 0u);
    // The next session's first ping comes a whole interval after it starts.
    const engine::Timer& ping = world.resource<core::systems::PingTimer>()->timer;
    // The session left 1.5 s on this timer; carried over, the next session's first ping would come
    // after 0.5 s instead of 2 s.
    EXPECT_EQ(ping.elapsed(), engine::Seconds{0.0});
    EXPECT_EQ(ping.duration(), engine::Seconds{2.0});
    EXPECT_EQ(ping.mode(), engine::TimerMode::Repeating);
}

TEST_F(SessionEndTest, EachSessionEndRunsTheCleanupExactlyOnce) {
    play_session(7);
    go(GameState::LoginScreen);
    // Further frames on the login screen must add no run: the set belongs to the moment of leaving
    // InGame, not to being outside it.
    for (int i = 0; i < 3; ++i) app.update();
    ASSERT_EQ(probe().runs.size(), 1u);

    // The same app plays a second session, already standing on the login screen. Finding character
    // 8 shows that the run saw the new session's value and not the earlier 7.
    play_session(8);
    go(GameState::LoginScreen);
    ASSERT_EQ(probe().runs.size(), 2u);
    EXPECT_EQ(probe().runs[1].character, 8u);
}

TEST_F(SessionEndTest, FailedConnectionKeepsTheChosenCharacter) {
    go(GameState::LoginScreen);
    app.insert_resource(ActiveCharacter{5});
    go(GameState::Connecting);
    // Going back from Connecting never leaves InGame, so no clean-up runs and the player's choice
    // survives for another attempt.
    go(GameState::LoginScreen);

    EXPECT_TRUE(probe().runs.empty());
    ASSERT_TRUE(app.world().has_resource<ActiveCharacter>());
    EXPECT_EQ(app.world().resource<ActiveCharacter>()->id, 5u);
}

// A one-byte enumeration value, its number and the name its debug form
// prints (the session-ended log line shows the reason's name).
template <class E>
struct NamedValue {
    // One expected row: the enumerator, its numeric value and its printed name.
    E value;
    std::uint8_t number;
    const char* name;
};

// Callers must name E themselves, because it cannot be deduced from nested braces.
template <class E>
void expect_numbers_and_names(std::initializer_list<NamedValue<E>> cases) {
    // Guarantees that the cast to one byte below loses nothing, and fixes the size of the
    // enumeration too.
    static_assert(sizeof(E) == 1);
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint8_t>(c.value), c.number) << c.name;
        EXPECT_EQ(fmt::format("{}", c.value), c.name);
    }
}

// A renumbered or renamed enumerator fails here, with its expected name in the message.
TEST(SessionTypes, ValuesHaveTheirNumbersAndNames) {
    using core::session::SessionEndReason;
    expect_numbers_and_names<GameState>({{GameState::LoadingAssets, 0, "LoadingAssets"},
                                         {GameState::LoginScreen, 1, "LoginScreen"},
                                         {GameState::Connecting, 2, "Connecting"},
                                         {GameState::InGame, 3, "InGame"}});
    expect_numbers_and_names<SessionEndReason>({{SessionEndReason::Logout, 0, "Logout"},
                                                {SessionEndReason::Disconnected, 1, "Disconnected"},
                                                {SessionEndReason::Died, 2, "Died"}});
    EXPECT_EQ(SessionCleanup::name, "SessionCleanup");
}

TEST(CorePluginTest, InsertsTheSessionResourcesEmpty) {
    engine::App app;
    app.add_plugin(core::CorePlugin{});
    // No frame is run and no state is set up, so the resources must exist as soon as the plugin is
    // added.
    auto& world = app.world();
    ASSERT_TRUE(world.has_resource<SpellBook>());
    EXPECT_FALSE(world.resource<SpellBook>()->spells.has_value());
    ASSERT_TRUE(world.has_resource<SpellCooldowns>());
    EXPECT_TRUE(world.resource<SpellCooldowns>()->empty());
    ASSERT_TRUE(world.has_resource<PlayerStatuses>());
    EXPECT_EQ(world.resource<PlayerStatuses>()->bits, 0u);
}

}  // namespace
