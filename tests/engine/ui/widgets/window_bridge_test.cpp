#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/ui_layout.hpp"
#include "engine/window/window.hpp"

#include <gtest/gtest.h>

namespace engine::ui {

static void PrintTo(const Scroll& s, std::ostream* out) {
    *out << (s.unit == platform::WheelUnit::Line ? "lines" : "pixels") << " (" << s.delta.x << ", " << s.delta.y << ")";
}

namespace {

// A headless 300 × 200 window feeding the interface, with a node of half its
// width and 20 px high at the top left that records the wheel turns it hears.
struct WindowBridge : ::testing::Test {
    WindowBridge() {
        window::WindowSettings settings;
        settings.mode = window::WindowMode::Headless;
        settings.width = 300;
        settings.height = 200;
        app.add_plugin(window::WindowPlugin{settings});
        app.add_plugin(UiPlugin{});
        Node n;
        n.width = Val::percent(50);
        n.height = Val::px(20);
        button = app.world().spawn(n);
        app.world().observe_entity(button, [this](Trigger<Pointer<Scroll>> t) { scrolls.push_back(t->event); });
    }
    App app;
    Entity button;
    std::vector<Scroll> scrolls;
};

TEST_F(WindowBridge, WindowInputDrivesTheInterface) {
    int presses = 0;
    app.world().observe_entity(button, [&](Trigger<Pointer<Pressed>>) { ++presses; });
    app.update();
    EXPECT_EQ(app.world().resource<UiViewport>()->size, (Vec2{300, 200}));
    EXPECT_EQ(app.world().get<ComputedNode>(button)->size.x, 150);

    window::inject_event(app, platform::CursorMoved{100, 10});
    window::inject_event(app, platform::MouseButtonPressed{input::MouseButton::Left});
    window::inject_event(app, platform::MouseWheel{platform::WheelUnit::Pixel, 0, 32});
    app.update();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(scrolls, (std::vector<Scroll>{{platform::WheelUnit::Pixel, {0, 32}}}));
    EXPECT_TRUE(app.world().resource<PointerOverUi>()->value);

    window::inject_event(app, platform::CursorMoved{200, 10});
    app.update();
    EXPECT_FALSE(app.world().resource<PointerOverUi>()->value);
}

// Wheel turns reach the node under the pointer as the window layer reported
// them: each turn once, in order, in its own unit and with its own amount,
// so that a listener can give a line its own height and take pixels as
// they are.
TEST_F(WindowBridge, WheelTurnsKeepTheirUnitAndAmount) {
    using platform::WheelUnit;
    struct Case {
        const char* what;
        std::vector<platform::MouseWheel> frame;  // turns reported within one frame
        std::vector<Scroll> heard;
    };
    const Case cases[] = {
        {"a pixel turn", {{WheelUnit::Pixel, 0, -36}}, {{WheelUnit::Pixel, {0, -36}}}},
        {"a line", {{WheelUnit::Line, 0, 1}}, {{WheelUnit::Line, {0, 1}}}},
        {"a fraction of a line", {{WheelUnit::Line, 0, -0.25f}}, {{WheelUnit::Line, {0, -0.25f}}}},
        {"sideways pixels", {{WheelUnit::Pixel, 7, 0}}, {{WheelUnit::Pixel, {7, 0}}}},
        {"both units in one frame, in order",
         {{WheelUnit::Line, 0, -1}, {WheelUnit::Pixel, 0, 5}, {WheelUnit::Line, 0, -2}},
         {{WheelUnit::Line, {0, -1}}, {WheelUnit::Pixel, {0, 5}}, {WheelUnit::Line, {0, -2}}}},
        {"a turn of nothing", {{WheelUnit::Pixel, 0, 0}}, {}},
    };
    app.update();
    window::inject_event(app, platform::CursorMoved{100, 10});
    app.update();
    for (const Case& c : cases) {
        scrolls.clear();
        for (const platform::MouseWheel& turn : c.frame) window::inject_event(app, turn);
        app.update();
        EXPECT_EQ(scrolls, c.heard) << c.what;
        app.update();
        EXPECT_EQ(scrolls, c.heard) << c.what << ": heard once";
    }
}

}  // namespace
}  // namespace engine::ui
