#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/window/window.hpp"

#include <gtest/gtest.h>

namespace engine::ui {
namespace {

TEST(WindowBridge, WindowInputDrivesTheInterface) {
    App app;
    window::WindowSettings settings;
    settings.mode = window::WindowMode::Headless;
    settings.width = 300;
    settings.height = 200;
    app.add_plugin(window::WindowPlugin{settings});
    app.add_plugin(UiPlugin{});
    Node n;
    n.width = Val::percent(50);
    n.height = Val::px(20);
    Entity button = app.world().spawn(n);
    std::vector<Vec2> scrolls;
    int presses = 0;
    app.world().observe_entity(button, [&](Trigger<Pointer<Scroll>> t) { scrolls.push_back(t->event.delta); });
    app.world().observe_entity(button, [&](Trigger<Pointer<Pressed>>) { ++presses; });
    app.update();
    EXPECT_EQ(app.world().resource<UiViewport>()->size, (Vec2{300, 200}));
    EXPECT_EQ(app.world().get<ComputedNode>(button)->size.x, 150);

    window::inject_event(app, platform::CursorMoved{100, 10});
    window::inject_event(app, platform::MouseButtonPressed{input::MouseButton::Left});
    window::inject_event(app, platform::MouseWheel{platform::WheelUnit::Pixel, 0, 32});
    app.update();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(scrolls, (std::vector<Vec2>{{0, 32 / kWheelPixelsPerLine}}));
    EXPECT_TRUE(app.world().resource<PointerOverUi>()->value);

    window::inject_event(app, platform::CursorMoved{200, 10});
    app.update();
    EXPECT_FALSE(app.world().resource<PointerOverUi>()->value);
}

}  // namespace
}  // namespace engine::ui
