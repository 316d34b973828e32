// The docks of the side panels and the button row in the right one, in the
// game interface with the window system: the row's three buttons raise
// their events, and a window opened by event lands in the right dock.
#include "tests/game_ui/toolkit_app.hpp"

#include "src/game_ui/button.hpp"
#include "src/game_ui/main_ui.hpp"
#include "src/game_ui/settings/window.hpp"
#include "src/game_ui/skills/events.hpp"
#include "src/shared/game_ui/window.hpp"
#include "src/network/systems/systems.hpp"

#include "engine/ui/extract.hpp"

namespace game_ui_test {
namespace {

using namespace game_ui::window;

// Loads the game interface in a headless 1280 x 720 window and finds its parts by walking the
// entity tree, from side panel to dock to window to button row to buttons. The helpers take the
// first child at each step, so they rely on the dock being the panel's first child and the row's
// window being the dock's first. SetUp steps two frames after loading, before any test walks the
// tree or asks for a box. The tests then check the structure, click the buttons through the
// pointer, and add a window by event.
class ButtonRowTest : public testing::Test {
protected:
    ButtonRowTest() : t(engine::window::WindowMode::Headless, 1280, 720) {}
    void SetUp() override {
        t.load();
        t.frames(2);
    }
    Entity dock_in(Entity panel) { return (*t.world().get<engine::Children>(panel))[0]; }
    // Gives the null entity when the query does not yield a single panel.
    Entity the_panel(bool right) {
        const auto e = right ? t.world().query<Entity, engine::With<game_ui::RightPanel>>().single()
                             : t.world().query<Entity, engine::With<game_ui::LeftPanel>>().single();
        return e ? *e : Entity::null();
    }
    // The row's buttons, left to right, by their icon.
    std::vector<Entity> buttons() {
        const Entity window = (*t.world().get<engine::Children>(dock_in(the_panel(true))))[0];
        const Entity row = (*t.world().get<engine::Children>(window))[0];
        const auto* children = t.world().get<engine::Children>(row);
        return {children->begin(), children->end()};
    }
    // The image sits on the button's first child, not on the button entity itself.
    engine::asset::Handle<engine::render::Image> icon_of(Entity button) {
        const Entity content = (*t.world().get<engine::Children>(button))[0];
        return t.world().get<engine::ui::ImageNode>(content)->image;
    }

    ToolkitApp t;
};

TEST_F(ButtonRowTest, EachSidePanelHoldsADockTheRightOneRankedFirst) {
    const Entity left = dock_in(the_panel(false)), right = dock_in(the_panel(true));
    ASSERT_TRUE(t.world().has<UIWindowDock>(left) && t.world().has<UIWindowDock>(right));
    EXPECT_EQ(t.world().get<Index>(left)->value, 1u);
    EXPECT_EQ(t.world().get<Index>(right)->value, 0u);
    EXPECT_TRUE(t.world().has<RightPanelDock>(right));
    EXPECT_FALSE(t.world().has<RightPanelDock>(left));
    // Adding 1 widens the id to int; the cast brings it back to 8 bits, so an id of 255 would be
    // followed by 0.
    EXPECT_EQ(static_cast<std::uint8_t>(t.world().get<UIWindowDock>(left)->id.value + 1),
              t.world().get<UIWindowDock>(right)->id.value)
        << "the left dock takes its id first";
}

TEST_F(ButtonRowTest, TheRowIsTheRightDocksFirstWindowWithOptionsSkillsAndLogout) {
    const Entity dock = dock_in(the_panel(true));
    const Entity window = (*t.world().get<engine::Children>(dock))[0];
    const auto* w = t.world().get<UIWindow>(window);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dock_id, t.world().get<UIWindowDock>(dock)->id);
    EXPECT_EQ(t.world().get<Index>(window)->value, 0u);
    const Entity row = (*t.world().get<engine::Children>(window))[0];
    // Window content points back to its window by id, apart from the parent link; the last test
    // finds its new window the same way.
    EXPECT_EQ(t.world().get<UiWindowRef>(row)->window, w->id);

    const auto& icons = t.assets().button_icons;
    const auto row_buttons = buttons();
    ASSERT_EQ(row_buttons.size(), 3u);
    EXPECT_EQ(icon_of(row_buttons[0]), icons.options);
    EXPECT_EQ(icon_of(row_buttons[1]), icons.skills);
    EXPECT_EQ(icon_of(row_buttons[2]), icons.logout);
    for (const Entity b : row_buttons) EXPECT_TRUE(t.world().has<game_ui::button::PanelButton>(b));
    const auto box = t.box_of(window);
    EXPECT_NEAR(box.width, 180, 0.5f);
    EXPECT_NEAR(box.height, 30, 0.5f);
    // Child order alone does not prove where the buttons are drawn, so the laid out positions are
    // compared too.
    EXPECT_LT(t.center_of(row_buttons[0]).x, t.center_of(row_buttons[2]).x);
}

TEST_F(ButtonRowTest, AClickOnEachButtonRaisesItsEventAndGoesNoFurther) {
    Recorder<network::systems::RequestLogout> logout{t.app};
    Recorder<game_ui::skills::ToggleSkillsWindow> skills{t.app};
    Recorder<game_ui::settings::window::OpenOptionsWindow> options{t.app};
    // Shared with the observer, which keeps its own copy of the pointer inside the app.
    auto reached_window = std::make_shared<int>(0);
    const auto row_buttons = buttons();
    // Two steps up from a button: first the row, then the window that holds it.
    const Entity window = t.world().get<engine::Parent>(t.world().get<engine::Parent>(row_buttons[0])->get())->get();
    // Watched on the window itself: a global observer sees a click only at
    // the entity it was aimed at, never on its way up.
    t.world().observe_entity(window, [reached_window](engine::Trigger<engine::ui::Pointer<engine::ui::Click>>) {
        ++*reached_window;
    });

    t.click_at(t.center_of(row_buttons[1]));
    // A second click must raise a second event, even though the first has already asked for the
    // window to be toggled.
    t.click_at(t.center_of(row_buttons[1]));
    EXPECT_EQ(skills.size(), 2u);
    t.click_at(t.center_of(row_buttons[2]));
    EXPECT_EQ(logout.size(), 1u);
    // Last: the options dialog is modal and covers the window.
    t.click_at(t.center_of(row_buttons[0]));
    EXPECT_EQ(options.size(), 1u);
    // The window is an ancestor of all three buttons, so a click that was passed on upwards would
    // have been counted here.
    EXPECT_EQ(*reached_window, 0);
}

TEST_F(ButtonRowTest, AWindowOpenedByEventLandsInTheRightDockBelowTheRow) {
    engine::ui::Node node;
    node.width = engine::ui::Val::percent(100);
    node.height = engine::ui::Val::px(60);
    // Spawned without a parent; the event hands it over, and the window system gives it a
    // UiWindowRef to the window made for it.
    const Entity content = t.world().spawn(node);
    t.world().trigger(AddUIWindow{"Bag", {}, content, 60});
    // The checks below need the window both docked and laid out, so frames are run first.
    t.frames(3);
    const Entity dock = dock_in(the_panel(true));
    const auto* windows = t.world().get<engine::Children>(dock);
    // The button row's window and the new one; the row keeps the first place.
    ASSERT_EQ(windows->size(), 2u);
    EXPECT_EQ(t.world().get<UIWindow>((*windows)[1])->id, t.world().get<UiWindowRef>(content)->window);
    EXPECT_GT(t.box_of((*windows)[1]).top, t.box_of((*windows)[0]).top);
}

}  // namespace
}  // namespace game_ui_test
