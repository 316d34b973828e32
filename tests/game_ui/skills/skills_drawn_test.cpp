// The skills window drawn offscreen in its dock and read back. The picture
// is written out (to VELMORAN_SHOTS_DIR when set) to be looked at.
#include "tests/game_ui/skills/skills_app.hpp"

#include "tests/engine/support/offscreen.hpp"

namespace game_ui_test {
namespace {

using engine::test::pixel_at;
using engine::test::Rgba;

TEST(SkillsDrawn, ExperienceSpeedAndSevenBars) {
    SkillsApp t(engine::window::WindowMode::Offscreen, 640, 480);
    if (!engine::test::has_renderer(t.app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
    network::events::PlayerSkills report;
    report.experience = 4200;
    report.skills = {{m::Skill::Sword, {20, 4000}}, {m::Skill::Level, {8, 7500}}, {m::Skill::Magic, {2, 2500}},
                     {m::Skill::Axe, {10, 0}},      {m::Skill::Club, {10, 10000}}, {m::Skill::Distance, {10, 900}},
                     {m::Skill::Shielding, {11, 5000}}};
    t.server(report);
    network::events::SpawnPlayer me;
    me.speed = 220;
    t.server(me);
    t.toggle();
    t.frames(2);
    const auto shot = t.screenshot("skills_window.png");

    // The sword's bar: red for 40 % of the inside of its track, then not.
    const SkillRow* sword = t.row_of(m::Skill::Sword);
    ASSERT_TRUE(sword);
    const auto track = t.box_of(t.world().get<engine::Parent>(sword->bar)->entity);
    const int y = static_cast<int>(track.top + track.height / 2);
    const Rgba red{255, 0, 0, 255};
    EXPECT_EQ(pixel_at(shot, static_cast<int>(track.left + 2), y), red);
    EXPECT_EQ(pixel_at(shot, static_cast<int>(track.left + 1 + (track.width - 2) * 0.4f - 1), y), red);
    EXPECT_NE(pixel_at(shot, static_cast<int>(track.left + 1 + (track.width - 2) * 0.4f + 1), y), red);
    EXPECT_EQ(pixel_at(shot, static_cast<int>(track.left), y), (Rgba{0, 0, 0, 255})) << "the black frame";
    // The groove under the level: dark over light.
    const Entity groove = (*t.world().get<engine::Children>(t.content()))[3];
    const auto g = t.box_of(groove);
    EXPECT_EQ(pixel_at(shot, static_cast<int>(g.left + 20), static_cast<int>(g.top)), (Rgba{37, 37, 37, 255}));
    EXPECT_EQ(pixel_at(shot, static_cast<int>(g.left + 20), static_cast<int>(g.top + 1)), (Rgba{117, 117, 117, 255}));

    // The rest of the rows, scrolled into view.
    t.move_to(t.center_of(t.content()));
    t.wheel(-10);
    t.frames(2);
    const auto scrolled = t.screenshot("skills_window_scrolled.png");
    const auto shield = t.box_of(t.world().get<engine::Parent>(t.row_of(m::Skill::Shielding)->bar)->entity);
    EXPECT_EQ(pixel_at(scrolled, static_cast<int>(shield.left + 2), static_cast<int>(shield.top + 2)), red)
        << "the last row's bar is in view";
}

}  // namespace
}  // namespace game_ui_test
