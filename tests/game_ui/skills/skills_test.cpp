// The character sheet as the server's events fill it, and the "Skills"
// window that shows it: opened and closed by its event, its rows in their
// fixed order, its numbers and bars following the state.
#include "tests/game_ui/skills/skills_app.hpp"

#include "src/shared/game_ui/style.hpp"

namespace game_ui_test {
namespace {

using m::Skill;
using Strings = std::vector<std::string>;

// The last number is the progress in hundredths of a percent: 4000 is 40 %, 10000 a full bar.
m::SkillEntry entry(Skill skill, std::uint16_t level, std::uint16_t bp) { return {skill, {level, bp}}; }

class SkillsTest : public testing::Test {
protected:
    const SkillsState& state() { return *t.world().resource<SkillsState>(); }
    // Counts the frames in which SkillsState changed, seen after the observers.
    void count_changes() {
        // The system holds its own copy of the shared pointer, so the counter lives as long as
        // either the app or the fixture needs it. It adds at most one for each frame, however many
        // writes the frame made.
        t.app.add_systems(engine::Last, [n = changes](engine::OptRes<SkillsState> s) {
            if (s.is_changed()) ++*n;
        });
        // One frame runs before the reset, so that the state's first appearance is not counted as
        // a change.
        t.frames(1);
        *changes = 0;
    }
    network::events::AgentSpeedUpdated speed_of(std::uint16_t agent, std::uint16_t speed) {
        network::events::AgentSpeedUpdated e;
        e.agent_id = m::AgentId{agent};
        e.speed = speed;
        return e;
    }
    // A creature counts as a player through the Player component alone; both components carry the
    // same id.
    Entity spawn_creature(std::uint16_t id, bool player) {
        agent::components::Agent a;
        a.id = m::AgentId{id};
        const Entity e = t.world().spawn(a);
        if (player) t.world().insert(e, player::components::Player{m::AgentId{id}});
        return e;
    }

    SkillsApp t;
    std::shared_ptr<int> changes = std::make_shared<int>(0);
};

TEST_F(SkillsTest, AFullReportReplacesEverySkillAndTheExperience) {
    t.report(100, {entry(Skill::Sword, 12, 4000), entry(Skill::Axe, 10, 0)});
    // Level is listed twice to show that the later entry wins. The experience, 2 to the power of
    // 40, would be lost in a 32-bit field.
    t.report(std::uint64_t{1} << 40, {entry(Skill::Level, 8, 0), entry(Skill::Level, 9, 10000),
                                      entry(Skill::Magic, 3, 5)});
    EXPECT_EQ(state().experience, std::uint64_t{1} << 40) << "beyond 32 bits";
    ASSERT_EQ(state().skills.size(), 2u) << "sword and axe are gone";
    EXPECT_EQ(state().skills.at(Skill::Level), (m::SkillProgress{9, 10000})) << "the later entry";
    EXPECT_EQ(state().skills.at(Skill::Magic), (m::SkillProgress{3, 5}));

    t.report(7, {});
    EXPECT_TRUE(state().skills.empty());
    EXPECT_EQ(state().experience, 7u);

    // A single change has to work for a skill the sheet does not hold yet, and the second one has
    // to overwrite the first.
    network::events::SkillChanged added;
    added.skill = Skill::Club;
    added.progress = {4, 0};
    t.server(added);
    added.progress = {5, 9999};
    t.server(added);
    EXPECT_EQ(state().skills.at(Skill::Club), (m::SkillProgress{5, 9999}));
    network::events::ExperienceChanged more;
    more.experience = ~std::uint64_t{0};
    t.server(more);
    EXPECT_EQ(state().experience, ~std::uint64_t{0});
}

// Only the player's own creature's speed counts, and only while exactly one
// player creature exists; another creature's speed marks nothing changed.
TEST_F(SkillsTest, TheSpeedIsThePlayersOwn) {
    count_changes();
    t.server(speed_of(7, 150));
    EXPECT_EQ(state().speed, 0) << "before the player exists the update is lost";
    // This event carries the player's speed itself, so it counts although no player creature has
    // been spawned in the world yet.
    network::events::SpawnPlayer me;
    me.agent_id = m::AgentId{7};
    me.speed = 220;
    t.server(me);
    EXPECT_EQ(state().speed, 220);
    EXPECT_EQ(*changes, 1);

    spawn_creature(7, true);
    spawn_creature(8, false);
    t.server(speed_of(8, 90));
    EXPECT_EQ(state().speed, 220);
    EXPECT_EQ(*changes, 1) << "another creature's speed changes nothing";
    t.server(speed_of(7, 260));
    EXPECT_EQ(state().speed, 260);
    EXPECT_EQ(*changes, 2);

    // The update names creature 7, whose speed counted a moment ago, yet with two player creatures
    // it is ignored and 260 stays.
    spawn_creature(9, true);  // two players: no telling which is ours
    t.server(speed_of(7, 300));
    EXPECT_EQ(state().speed, 260);
}

TEST_F(SkillsTest, ASessionEndForgetsTheSheet) {
    // The sheet has to hold something first, or the comparison with an empty state would prove
    // nothing.
    t.report(5000, {entry(Skill::Level, 8, 100)});
    t.server(speed_of(1, 0));
    t.go_to(core::GameState::LoginScreen);
    EXPECT_EQ(state(), SkillsState{});
}

TEST_F(SkillsTest, BeforeAnyReportOnlyExperienceAndSpeedShow) {
    t.toggle();
    EXPECT_EQ(t.lines(), (Strings{"Experience 0", "Speed 0"}));
    const auto* ref = t.world().get<game_ui::window::UiWindowRef>(t.content());
    ASSERT_TRUE(ref) << "opened as a window";
}

TEST_F(SkillsTest, RowsStandInTheirOwnOrderWithTheGrooveUnderTheLevel) {
    // The report lists the skills in the reverse of the order expected below, so rows that merely
    // followed the report would fail.
    t.report(1234567, {entry(Skill::Shielding, 10, 0), entry(Skill::Distance, 11, 0), entry(Skill::Club, 12, 0),
                       entry(Skill::Axe, 13, 0), entry(Skill::Sword, 1000, 0), entry(Skill::Magic, 15, 0),
                       entry(Skill::Level, 16, 0)});
    network::events::SpawnPlayer me;
    me.speed = 1000;
    t.server(me);
    t.toggle();
    // The experience is grouped by thousands, while speed and levels are not: 1000 stays "1000".
    EXPECT_EQ(t.lines(), (Strings{"Experience 1,234,567", "Speed 1000", "Level 16", "--", "Magic Level 15",
                                  "Sword 1000", "Axe 13", "Club 12", "Distance 11", "Shielding 10"}));
    // Index 3 is the "--" in the lines above, after experience, speed and level.
    const Entity groove = (*t.world().get<engine::Children>(t.content()))[3];
    const auto& border = *t.world().get<engine::ui::BorderColor>(groove);
    EXPECT_EQ(border.top, game_ui::style::kDarkBevel);
    EXPECT_EQ(border.bottom, game_ui::style::kLightBevel);
    EXPECT_EQ(t.box_of(groove).height, 2) << "two pixels: dark over light";
}

TEST_F(SkillsTest, NoLevelNoGroove) {
    // The groove belongs to the level's row, so without a Level entry neither may appear, and the
    // other skills follow the speed directly.
    t.report(0, {entry(Skill::Magic, 3, 0), entry(Skill::Axe, 2, 0)});
    t.toggle();
    EXPECT_EQ(t.lines(), (Strings{"Experience 0", "Speed 0", "Magic Level 3", "Axe 2"}));
}

TEST_F(SkillsTest, BarsFillByProgress) {
    struct Case {
        std::uint16_t bp;
        float percent;
    };
    // The last case lies beyond a full bar: 12000 would be 120 %, and the width is held at 100.
    const Case cases[] = {{0, 0}, {3700, 37}, {5000, 50}, {9999, 99.99f}, {10000, 100}, {12000, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bp);
        t.report(0, {entry(Skill::Sword, 1, c.bp)});
        t.toggle();
        const SkillRow* row = t.row_of(Skill::Sword);
        ASSERT_TRUE(row);
        EXPECT_NEAR(t.world().get<engine::ui::Node>(row->bar)->width.value, c.percent, 1e-3);
        const auto track = t.box_of(t.world().get<engine::Parent>(row->bar)->entity);
        // The fill lies inside a border one pixel wide on each side, hence the width less 2. The
        // tolerance covers rounding to whole pixels.
        EXPECT_NEAR(t.box_of(row->bar).width, (track.width - 2) * c.percent / 100, 0.51) << "inside the border";
        // Closes the window again, so that the next case opens one built from its own report.
        t.toggle();
    }
}

// While open, the numbers follow the state; the rows stay as built.
TEST_F(SkillsTest, AnOpenWindowFollowsTheStateWithoutRebuilding) {
    t.report(999, {entry(Skill::Level, 8, 1000), entry(Skill::Sword, 12, 4000)});
    t.toggle();
    // A copy, not a pointer: its entities are compared and read again after many more frames.
    const SkillRow sword = *t.row_of(Skill::Sword);

    network::events::SkillChanged up;
    up.skill = Skill::Sword;
    up.progress = {13, 500};
    t.server(up);
    network::events::ExperienceChanged xp;
    xp.experience = 1000;
    t.server(xp);
    t.frames(1);
    EXPECT_EQ(t.row_of(Skill::Sword)->value, sword.value) << "same row";
    EXPECT_EQ(t.text_of(sword.value), "13");
    // 500 of 10000 is a ratio of 0.05.
    EXPECT_FLOAT_EQ(t.world().get<agent::hud::HudBar>(sword.bar)->ratio, 0.05f);
    EXPECT_EQ(t.lines()[0], "Experience 1,000");

    network::events::SkillChanged fresh;
    fresh.skill = Skill::Club;
    fresh.progress = {7, 0};
    t.server(fresh);
    // The five lines are experience, speed, level, the groove and the sword. The club is in the
    // state but has no row.
    EXPECT_EQ(t.lines().size(), 5u) << "a new skill shows only once reopened";
    t.report(1000, {entry(Skill::Level, 9, 0)});
    EXPECT_EQ(t.text_of(sword.value), "13") << "a skill no longer reported keeps its row as it was";
    // Closing and reopening builds the rows from the last report, which held only the level, so
    // both the sword and the club are gone.
    t.toggle();
    t.toggle();
    EXPECT_EQ(t.lines(), (Strings{"Experience 1,000", "Speed 0", "Level 9", "--"}));
}

TEST_F(SkillsTest, TheEventOpensAndClosesAndTheCloseButtonToo) {
    t.toggle();
    ASSERT_EQ(t.contents().size(), 1u);
    const auto* ref = t.world().get<game_ui::window::UiWindowRef>(t.content());
    ASSERT_TRUE(ref);
    t.toggle();
    EXPECT_TRUE(t.contents().empty());
    EXPECT_EQ(t.count_with<game_ui::window::UIWindow>(), 0u);

    t.toggle();
    const Entity first = t.content();
    // The window's own close button: the title bar's last child.
    Entity window = Entity::null();
    // With a single window open, the last entity the loop sees is that window. Its first child is
    // the title bar.
    for (auto [e, w] : t.world().query<Entity, const game_ui::window::UIWindow&>()) window = e;
    const Entity bar = (*t.world().get<engine::Children>(window))[0];
    const auto& buttons = *t.world().get<engine::Children>(bar);
    t.click_at(t.center_of(buttons[buttons.size() - 1]));
    t.frames(2);
    EXPECT_TRUE(t.contents().empty());
    t.toggle();
    ASSERT_EQ(t.contents().size(), 1u);
    // The window closed by its button must leave nothing behind that makes the next event close
    // instead of open.
    EXPECT_NE(t.content(), first) << "a fresh window";
}

TEST_F(SkillsTest, AnotherCreaturesSpeedDoesNotRefreshTheWindow) {
    spawn_creature(7, true);
    spawn_creature(8, false);
    t.toggle();
    auto writes = std::make_shared<int>(0);
    t.app.add_systems(engine::Last, [writes](engine::Query<Entity, engine::Changed<engine::text::Text>> changed) {
        *writes += static_cast<int>(changed.count());
    });
    // The texts written on opening pass during these frames, so the count afterwards starts from
    // an idle window.
    t.frames(2);
    *writes = 0;
    t.server(speed_of(8, 90));
    t.frames(2);
    EXPECT_EQ(*writes, 0);
    // The counterpart to the check above: the player's own speed does reach the open window, so
    // the zero does not come from a window that ignores speed altogether.
    t.server(speed_of(7, 90));
    EXPECT_EQ(t.lines()[1], "Speed 90");
}

}  // namespace
}  // namespace game_ui_test
