// The window system inside the whole client interface (the engine's default
// modules and GameUiPlugin): a window opened by event is carried to the
// other dock by the pointer, and the end of the session forgets the dock
// the pointer was over.
#include "src/shared/game_ui/window.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "src/shared/game_ui/window_ids.hpp"
#include "tests/game_ui/toolkit_app.hpp"

#include <gtest/gtest.h>

namespace {

using namespace game_ui::window;
namespace ui = engine::ui;

Entity spawn_dock(engine::World& world, float left, std::size_t index) {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.left = ui::Val::px(left);
    node.top = ui::Val::px(20);
    node.width = ui::Val::px(184);
    node.height = ui::Val::px(300);
    node.flex_direction = ui::FlexDirection::Column;
    return world.spawn(node, UIWindowDock{next_dock_id()}, Index{index});
}

TEST(WindowsInTheClient, WindowCarriedToTheOtherDockAndHoverForgottenAtTheSessionEnd) {
    game_ui_test::ToolkitApp t;
    t.load();
    t.without_game_interface();
    const Entity right = spawn_dock(t.world(), 400, 0);
    const Entity left = spawn_dock(t.world(), 20, 1);
    ui::Node node;
    node.width = ui::Val::percent(100);
    node.height = ui::Val::px(60);
    const Entity content = t.world().spawn(node);
    t.world().trigger(AddUIWindow{"Bag", {}, content, 60});
    t.frames(2);
    const WindowId id = t.world().get<UiWindowRef>(content)->window;
    // content → inner node → scroll area → scroll view → body → window root
    Entity root = content;
    for (int up = 0; up < 5; ++up) root = t.world().get<engine::Parent>(root)->entity;
    ASSERT_EQ(t.world().get<UIWindow>(root)->id, id);
    ASSERT_EQ(t.world().get<engine::Parent>(root)->entity, right);

    const engine::Vec2 grip{t.box_of(root).left + 30, t.box_of(root).top + 8};
    t.move_to(grip);
    t.press();
    for (float x = grip.x; x > 100; x -= 40) t.move_to({x, grip.y + 40});
    t.release();
    t.frames(2);
    EXPECT_EQ(t.world().get<engine::Parent>(root)->entity, left);
    EXPECT_EQ(t.world().get<UIWindow>(root)->dock_id, t.world().get<UIWindowDock>(left)->id);
    EXPECT_EQ(t.world().get<Index>(root)->value, 1u);
    EXPECT_EQ(t.world().resource<CurrentDockHover>()->dock, t.world().get<UIWindowDock>(left)->id);

    // The docks go with the game interface; nothing is left to leave.
    t.world().despawn(left);
    t.world().despawn(right);
    t.frames(1);
    ASSERT_TRUE(t.world().resource<CurrentDockHover>()->dock.has_value());
    t.go_to(core::GameState::LoginScreen);
    EXPECT_EQ(t.world().resource<CurrentDockHover>()->dock, std::nullopt);
}

}  // namespace
