// Opening, refilling and closing windows through their events: the dock a
// window lands in, the tree around its content, and `Index` as windows come
// and go.
#include "engine/text/components.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "tests/game_ui/window/window_app.hpp"
#include "tests/support/log_capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace window_test {
namespace {

class OpenClose : public ::testing::Test {
protected:
    void SetUp() override { app.build(); }
    WindowApp app;
};

TEST_F(OpenClose, WindowFramesItsContentWithTitleBarScrollViewAndHandle) {
    const Entity extra = app.world().spawn(ui::Node{});
    const Entity window = app.open("Backpack", 60, {extra});
    ASSERT_FALSE(window.is_null());
    const UIWindow* w = app.world().get<UIWindow>(window);
    EXPECT_EQ(w->dock_id, app.dock_id(app.right_dock));  // the dock of Index 0 is tried first
    EXPECT_EQ(app.children(app.right_dock), std::vector<Entity>{window});

    // Title bar: the title, the opener's button, minimize, close.
    const std::vector<Entity> bar = app.children(app.title_bar(window));
    ASSERT_EQ(bar.size(), 4u);
    ASSERT_NE(app.world().get<engine::text::Text>(bar[0]), nullptr);
    EXPECT_EQ(app.world().get<engine::text::Text>(bar[0])->sections[0].text, "Backpack");
    EXPECT_EQ(bar[1], extra);
    for (Entity button : {bar[2], bar[3]}) {
        EXPECT_FLOAT_EQ(app.rect(button).width, 10);
        EXPECT_FLOAT_EQ(app.rect(button).height, 10);
    }
    EXPECT_TRUE(app.world().has<UIWindowTitleBar>(app.title_bar(window)));

    // Geometry: 180 wide, content + 12 high, moved 2 px left of the dock.
    const Rect root = app.rect(window);
    EXPECT_FLOAT_EQ(root.width, 180);
    EXPECT_FLOAT_EQ(root.height, 72);
    EXPECT_FLOAT_EQ(root.left, kRightDockAt.x - 2);
    EXPECT_FLOAT_EQ(root.top, kRightDockAt.y);
    EXPECT_FLOAT_EQ(app.rect(app.title_bar(window)).height, 12);
    // The scroll area and a 10 px scrollbar share the sunken view's inside;
    // the area scrolls over the content.
    const Entity view = app.scroll_view(window);
    EXPECT_TRUE(app.world().has<UIScrollableView>(view));
    const Entity area = app.scroll_area(window);
    const Entity scrollbar = app.child(view, 1);
    ASSERT_NE(app.world().get<ui::Scrollbar>(scrollbar), nullptr);
    EXPECT_EQ(app.world().get<ui::Scrollbar>(scrollbar)->target, area);
    EXPECT_FLOAT_EQ(app.rect(scrollbar).width, 10);
    EXPECT_FLOAT_EQ(app.rect(area).width + 10, app.rect(view).width - 2);
    EXPECT_FLOAT_EQ(app.rect(view).bottom(), root.bottom() - 2 - 1);
    const Entity content = app.child(app.child(area, 0), 0);
    EXPECT_EQ(app.world().get<UiWindowRef>(content)->window, w->id);
    EXPECT_FLOAT_EQ(app.rect(content).height, 60);
    // The handle: a 5 px strip along the bottom edge, placed against the
    // inside of the border, so it covers the bottom border and 3 px below.
    const Rect handle = app.rect(app.resize_handle(window));
    EXPECT_FLOAT_EQ(handle.top, root.bottom() - 2);
    EXPECT_FLOAT_EQ(handle.height, 5);
    EXPECT_FLOAT_EQ(handle.width, 176);  // the padding box, inside the border
}

TEST_F(OpenClose, NoExtraButtonsLeaveTitleMinimizeAndClose) {
    const Entity window = app.open("Skills", 150);
    const std::vector<Entity> bar = app.children(app.title_bar(window));
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_TRUE(app.world().has<ui::UiText>(bar[0]));
    EXPECT_FALSE(app.world().has<ui::UiText>(bar[1]));
    EXPECT_GT(app.rect(bar[2]).left, app.rect(bar[1]).left);  // close is the last, at the right end
}

// The right dock (Index 0) holds four windows of 72 px in its 300; the fifth
// needs 72 and finds 12, so it goes to the left dock. A window too tall for
// any dock opens in the first one.
TEST_F(OpenClose, DocksAreTriedInIndexOrderAndIndexCountsTheDocksChildren) {
    std::vector<Entity> windows;
    for (int i = 0; i < 5; ++i) windows.push_back(app.open("Bag " + std::to_string(i), 60));
    const Entity tall = app.open("Depot", 400);
    struct Case {
        Entity window;
        Entity dock;
        std::size_t index;
    };
    const Case cases[] = {{windows[0], app.right_dock, 0}, {windows[1], app.right_dock, 1},
                          {windows[2], app.right_dock, 2}, {windows[3], app.right_dock, 3},
                          {windows[4], app.left_dock, 0},  {tall, app.right_dock, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(app.world().get<UIWindow>(c.window)->dock_id, app.dock_id(c.dock));
        EXPECT_EQ(app.world().get<engine::Parent>(c.window)->entity, c.dock);
        EXPECT_EQ(app.index_of(c.window), c.index);
    }
}

TEST_F(OpenClose, ClosingRenumbersTheRestOfItsDockAndDespawnsTheContent) {
    const Entity a = app.open("A", 40), b = app.open("B", 40), c = app.open("C", 40);
    const Entity content_b = app.child(app.child(app.scroll_area(b), 0), 0);
    const WindowId id_b = app.world().get<UIWindow>(b)->id;

    app.world().trigger(CloseUIWindow{WindowId{999999}});  // names no window
    app.frames();
    EXPECT_EQ(app.indices({a, b, c}), (std::vector<std::size_t>{0, 1, 2}));

    app.world().trigger(CloseUIWindow{id_b});
    app.frames(2);
    EXPECT_FALSE(app.world().contains(b));
    EXPECT_FALSE(app.world().contains(content_b));
    EXPECT_EQ(app.windows_in(app.right_dock), (std::vector<Entity>{a, c}));
    EXPECT_EQ(app.indices({a, c}), (std::vector<std::size_t>{0, 1}));
    EXPECT_FLOAT_EQ(app.rect(c).top, app.rect(a).bottom());  // the gap closed

    // The next window counts the children the dock has now.
    EXPECT_EQ(app.index_of(app.open("D", 40)), 2u);
}

TEST_F(OpenClose, ReplacingKeepsThePlaceSizeAndIdAndSwapsTitleButtonsAndContent) {
    const Entity first = app.open("First", 40);
    const Entity window = app.open("Chest", 60);
    const Entity old_content = app.child(app.child(app.scroll_area(window), 0), 0);
    const WindowId id = app.world().get<UIWindow>(window)->id;
    app.world().insert(app.scroll_area(window), ui::ScrollPosition{{0, 5}});
    const Rect before = app.rect(window);

    const Entity button = app.world().spawn(ui::Node{});
    const Entity content = app.spawn_content(30);
    app.world().trigger(ReplaceUIWindowContent{"Bag", {button}, content, id});
    app.frames(2);

    EXPECT_FALSE(app.world().contains(old_content));
    EXPECT_EQ(app.world().get<UiWindowRef>(content)->window, id);
    EXPECT_EQ(app.child(app.child(app.scroll_area(window), 0), 0), content);
    const std::vector<Entity> bar = app.children(app.title_bar(window));
    ASSERT_EQ(bar.size(), 4u);
    EXPECT_EQ(app.world().get<engine::text::Text>(bar[0])->sections[0].text, "Bag");
    EXPECT_EQ(bar[1], button);
    const Rect after = app.rect(window);
    EXPECT_FLOAT_EQ(after.top, before.top);
    EXPECT_FLOAT_EQ(after.height, before.height);
    EXPECT_EQ(app.index_of(window), 1u);
    EXPECT_EQ(app.world().get<ui::ScrollPosition>(app.scroll_area(window))->offset.y, 5);
    EXPECT_EQ(app.windows_in(app.right_dock), (std::vector<Entity>{first, window}));

    // An id that names no window changes nothing.
    const Entity stray = app.spawn_content(10);
    app.world().trigger(ReplaceUIWindowContent{"X", {}, stray, WindowId{999999}});
    app.frames();
    EXPECT_EQ(app.world().get<UiWindowRef>(stray), nullptr);
}

// Outside a game session there are no docks: the window cannot open, and
// what its opener spawned for it must not stay behind as stray nodes.
TEST_F(OpenClose, WithoutAnyDockTheContentAndButtonsAreDroppedWithAWarning) {
    app.world().despawn(app.left_dock);
    app.world().despawn(app.right_dock);
    app.frames();
    test_support::LogCapture log;
    const Entity content = app.spawn_content(40);
    const Entity button = app.world().spawn(ui::Node{});
    app.world().trigger(AddUIWindow{"Bag", {button}, content, 40});
    app.frames();
    EXPECT_FALSE(app.world().contains(content));
    EXPECT_FALSE(app.world().contains(button));
    EXPECT_EQ(app.count<UIWindow>(), 0u);
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("warning velmoran_client::game_ui::window") == 0 && l.find("Bag") != std::string::npos;
    })) << ::testing::PrintToString(lines);
}

}  // namespace
}  // namespace window_test
