// Creature plates: health classes and bar fills from Health and Mana, the
// colours following in the same frame, names and bars hidden by the user's
// settings, plates shown only on the player's floor, and interface bars
// sharing HudBar.
#include "tests/agent/agent_app.hpp"

#include "src/agent/hud.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/map/viewport.hpp"

#include "engine/render/components.hpp"
#include "engine/text/components.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/node.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace agent_test;
using agent::components::AgentHud;
using agent::components::HealthState;
using agent::hud::HudBar;
using agent::hud::fill_ratio;
using agent::hud::health_level;
using agent::hud::level_color;
using agent::hud::raw_ratio;

// The pairs on either side of a bound show that a level starts exactly at its bound: 90 percent is
// level 4 and 89.9 is 3, 50 percent is 2 and 49.9 is 1, 30 percent is 1 and 29.9 is 0. Thresholds
// moved by rounding or by a strict comparison fail here.
TEST(HealthLevels, ThresholdsFromTheTop) {
    struct Case {
        std::uint32_t current, max;
        std::uint8_t level;
    };
    const Case cases[] = {
        {100, 100, 4}, {90, 100, 4}, {899, 1000, 3}, {60, 100, 3}, {50, 100, 2}, {499, 1000, 1},
        {30, 100, 1},  {299, 1000, 0}, {0, 100, 0},
        {0, 0, 0},    // not a number
        {5, 0, 4},    // infinite
        {150, 100, 4},
    };
    // The level takes the raw ratio, not the fill: 5 of 0 is level 4 as infinity, while its fill
    // is held to 0.
    for (const Case& c : cases)
        EXPECT_EQ(health_level(raw_ratio(c.current, c.max)), c.level) << c.current << "/" << c.max;
}

// Both divisions by zero must give an empty bar, whether the ratio is infinite or not a number,
// and health above the maximum must not draw past the frame: 150 of 100 fills 1.0, not 1.5.
TEST(HealthLevels, BarFillsAreHeldToZeroToOne) {
    struct Case {
        std::uint32_t current, max;
        float fill;
    };
    const Case cases[] = {{45, 100, 0.45f}, {100, 100, 1.0f}, {0, 0, 0.0f}, {7, 0, 0.0f}, {150, 100, 1.0f}};
    for (const Case& c : cases) EXPECT_EQ(fill_ratio(c.current, c.max), c.fill) << c.current << "/" << c.max;
}

// The helpers follow the links from a creature's AgentHud to its parts: the name plate, the health
// bar's fill and, as the fill's parent, the frame around it. They dereference without checking, so
// the creature must have been spawned with all of these.
class Plates : public AgentApp {
protected:
    void SetUp() override {
        AgentApp::SetUp();
        lay_ground();
        app().insert_resource(game_ui::settings::Settings{});
    }
    engine::App& app() { return map_app->app; }
    const AgentHud& hud(engine::Entity e) { return *get<AgentHud>(e); }
    engine::Entity health_fill(engine::Entity e) { return *hud(e).health_bar; }
    engine::Entity frame_of(engine::Entity fill) { return get<engine::Parent>(fill)->get(); }
    float fill_width(engine::Entity fill) { return get<engine::render::Sprite>(fill)->custom_size->x; }
    engine::render::Color name_color(engine::Entity e) {
        return get<engine::text::Text>(hud(e).name_plate)->sections.at(0).color;
    }
    // Sends the new health as the server would. The tests run a frame afterwards, in which the
    // level, the colours and the width must all catch up.
    void life(std::uint16_t id, std::uint32_t current, std::uint32_t max) {
        network::events::AgentLifeChanged l;
        l.agent_id = AgentId{id};
        l.current = current;
        l.max = max;
        world().trigger(l);
    }
    // This is the entity's own setting, not whether it ends up drawn: Inherited leaves that to the
    // parent.
    engine::Visibility visibility(engine::Entity e) { return *get<engine::Visibility>(e); }
    game_ui::settings::Settings& settings() { return res<game_ui::settings::Settings>(); }
};

TEST_F(Plates, SpawnedHealthGivesTheBarWidthAndTheClassColour) {
    struct Case {
        std::uint32_t health;
        std::uint8_t level;
        float width;
    };
    // A full bar is 29 wide, so 29 of 100 gives 8.41 and 30 of 100 gives 8.7. These two also sit
    // on either side of the 30 percent bound, so the level changes between them.
    const Case cases[] = {{100, 4, 29.0f}, {29, 0, 29.0f * 0.29f}, {30, 1, 29.0f * 0.3f}};
    std::uint16_t id = 1;
    for (const Case& c : cases) {
        const engine::Entity e = spawn(id++, {100, 100, 7}, Plain, c.health);
        frame();
        EXPECT_EQ(get<HealthState>(hud(e).name_plate)->level, c.level) << c.health;
        EXPECT_EQ(get<HealthState>(health_fill(e))->level, c.level) << c.health;
        EXPECT_FLOAT_EQ(fill_width(health_fill(e)), c.width) << c.health;
        EXPECT_EQ(name_color(e), level_color(c.level));
        EXPECT_EQ(get<engine::render::Sprite>(health_fill(e))->color, level_color(c.level));
    }
}

TEST_F(Plates, AHealthUpdateRecoloursNameAndBarInTheSameFrame) {
    const engine::Entity goblin = spawn(1, {100, 100, 7});
    frame();
    // 0.45 lies between 0.3 and 0.5, which is level 1, and 29 * 0.45 is the 13.05 expected below.
    life(1, 45, 100);
    frame();
    EXPECT_EQ(name_color(goblin), engine::render::Color::srgb(1.0f, 0.5f, 0.0f)) << "orange";
    EXPECT_EQ(get<engine::render::Sprite>(health_fill(goblin))->color, engine::render::Color::srgb(1.0f, 0.5f, 0.0f));
    EXPECT_FLOAT_EQ(fill_width(health_fill(goblin)), 13.05f);
    EXPECT_EQ(get<engine::render::Sprite>(health_fill(goblin))->anchor.x, -0.5f) << "still grows from its left end";

    // A maximum of 0 empties the bar instead of drawing an unusable size.
    life(1, 5, 0);
    frame();
    // Width and level part ways here: the fill ratio turns 5 of 0 into 0, while the raw ratio
    // stays infinite and keeps the top level.
    EXPECT_EQ(fill_width(health_fill(goblin)), 0.0f);
    EXPECT_EQ(get<HealthState>(hud(goblin).name_plate)->level, 4) << "the class rule as written: infinity";
}

TEST_F(Plates, SettingsHideNamesAndBarsAndBringThemBack) {
    const engine::Entity goblin = spawn(1, {100, 100, 7});
    frame();
    settings().show_health_bars = false;
    frame();
    // The setting acts on the frame, not on the fill, so that frame and fill disappear together.
    EXPECT_EQ(visibility(frame_of(health_fill(goblin))), engine::Visibility::Hidden);
    EXPECT_EQ(visibility(hud(goblin).name_plate), engine::Visibility::Inherited);
    settings().show_names = false;
    frame();
    EXPECT_EQ(visibility(hud(goblin).name_plate), engine::Visibility::Hidden);

    // A creature arriving while both are off is hidden at once.
    const engine::Entity late = spawn(2, {101, 100, 7});
    // The settings do not change in this frame, so acting on a change of settings alone would miss
    // the plates that have just arrived.
    frame();
    EXPECT_EQ(visibility(hud(late).name_plate), engine::Visibility::Hidden);
    EXPECT_EQ(visibility(frame_of(health_fill(late))), engine::Visibility::Hidden);

    settings().show_names = true;
    settings().show_health_bars = true;
    frame();
    for (engine::Entity e : {goblin, late}) {
        EXPECT_EQ(visibility(hud(e).name_plate), engine::Visibility::Inherited);
        EXPECT_EQ(visibility(frame_of(health_fill(e))), engine::Visibility::Inherited);
    }
}

TEST_F(Plates, PlatesShowOnlyOnThePlayersFloorInView) {
    const engine::Entity same = spawn(1, {100, 100, 7});
    const engine::Entity below = spawn(2, {101, 101, 8});
    const engine::Entity away = spawn(3, {150, 100, 7});
    frame();
    EXPECT_EQ(visibility(hud(same).root), engine::Visibility::Hidden) << "no player: plates stay as spawned";
    world().spawn(player::components::Player{AgentId{50}}, Position{100, 101, 7});
    // Creature 3 stands on the player's floor but 50 tiles east of this centre, so a matching
    // floor is not enough to show its plate.
    res<map::viewport::ViewportCenter>().center = Position{100, 101, 7};
    frame();
    EXPECT_EQ(visibility(hud(same).root), engine::Visibility::Visible);
    EXPECT_EQ(visibility(hud(below).root), engine::Visibility::Hidden);
    EXPECT_EQ(visibility(hud(away).root), engine::Visibility::Hidden);
}

// A bar built from a layout node has no creature, Health or Sprite. Setting its HudBar alone must
// bring the node's width, the level and the background colour up to date.
TEST_F(Plates, InterfaceBarsShareTheRatioLevelAndColourRules) {
    engine::ui::Node node;
    const engine::Entity bar =
        world().spawn(node, HudBar{1.0f}, HealthState{4}, engine::ui::BackgroundColor{level_color(4)});
    frame();
    // 0.37 becomes 37 percent of the parent's width and falls in level 1, from 0.3 up to 0.5.
    world().get_mut<HudBar>(bar)->set(HudBar{0.37f});
    frame();
    EXPECT_EQ(get<engine::ui::Node>(bar)->width, engine::ui::Val::percent(37.0f));
    EXPECT_EQ(get<HealthState>(bar)->level, 1);
    EXPECT_EQ(get<engine::ui::BackgroundColor>(bar)->color, level_color(1));
}

}  // namespace
