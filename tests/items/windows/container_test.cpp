// Container windows: what opening a container does with the windows already
// open (as a table), the slots and items shown, updates, the server's and
// the player's closes with what goes back to the server, navigation into a
// child and back up through the parent button, and the slots' hover.
#include "tests/items/windows/windows_app.hpp"

#include <gtest/gtest.h>

namespace items_test {
namespace {

using game_ui::window::WindowId;
using items::container::OpenPlan;
using W = std::optional<WindowId>;

TEST(ContainerNavigation, WhereAnOpenedContainerGoes) {
    const WindowId a{3}, b{4};
    const struct {
        const char* name;
        W shown_in, target;
        OpenPlan want;
    } cases[] = {
        {"not shown, no target: a new window", std::nullopt, std::nullopt, {std::nullopt, std::nullopt, false}},
        {"not shown, a target: into the target", std::nullopt, b, {b, std::nullopt, false}},
        {"shown, no target: shown anew in place", a, std::nullopt, {a, std::nullopt, true}},
        {"shown in the target: shown anew there", a, a, {a, std::nullopt, true}},
        {"shown elsewhere: that window closes, into the target", a, b, {b, a, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenPlan got = items::container::plan_open(c.shown_in, c.target);
        EXPECT_EQ(got.replace, c.want.replace);
        EXPECT_EQ(got.close, c.want.close);
        EXPECT_EQ(got.prevent_close, c.want.prevent_close);
    }
}

msg::ItemEntry entry(std::uint16_t id, std::uint8_t data = 1) { return {msg::ItemId{id}, data}; }
msg::ClientMessage close(std::uint16_t id) { return msg::CloseContainer{msg::ContainerId{id}}; }

TEST(ContainerWindow, OneSlotPerPlaceAndTheItemsInOrder) {
    WindowsApp app;
    app.server(WindowsApp::open(7, 20, "Backpack", {entry(kSword), entry(kCoins, 12), entry(kFlask, 1)}));
    const Entity root = app.container_root(7);
    ASSERT_NE(root, Entity::null());
    EXPECT_EQ(app.title_of(root), "Backpack");
    const auto slots = app.children_of(root);
    ASSERT_EQ(slots.size(), 20u);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        EXPECT_EQ(app.world().get<items::container::ContainerSlot>(slots[k])->index, k);
        const auto kids = app.children_of(slots[k]);
        ASSERT_FALSE(kids.empty());
        EXPECT_EQ(app.world().get<engine::ui::ImageNode>(kids[0])->mode, engine::ui::ImageScaleMode::Tiled);
        EXPECT_EQ(kids.size(), k < 3 ? 2u : 1u);
    }
    EXPECT_EQ(app.shown_id(slots[0]), kSword);
    EXPECT_EQ(app.shown_id(slots[1]), kCoins);
    EXPECT_EQ(app.texts_under(slots[1]), std::vector<std::string>{"12"});
    EXPECT_EQ(app.shown_id(slots[2]), kFlask);
    // Four slots to a row of the 180-wide window, wrapping.
    EXPECT_FLOAT_EQ(app.center_of(slots[0]).y, app.center_of(slots[3]).y);
    EXPECT_LT(app.center_of(slots[0]).y, app.center_of(slots[4]).y);

    // More items than slots: the extra ones are not shown. No slots at all.
    app.server(WindowsApp::open(8, 2, "Pouch", {entry(kSword), entry(kApple, 3), entry(kRune)}));
    const auto pouch = app.children_of(app.container_root(8));
    ASSERT_EQ(pouch.size(), 2u);
    EXPECT_EQ(app.shown_id(pouch[1]), kApple);
    app.server(WindowsApp::open(9, 0, "Empty", {}));
    EXPECT_TRUE(app.children_of(app.container_root(9)).empty());
    EXPECT_EQ(app.title_of(app.container_root(9)), "Empty");
    EXPECT_TRUE(app.sent().empty());
}

TEST(ContainerWindow, UpdatesReplaceTheItemsAndUnknownIdsMakeTheClientOutdated) {
    WindowsApp app;
    app.server(WindowsApp::open(7, 4, "Bag", {entry(kSword)}));
    network::events::UpdateContainer update;
    update.container_id = msg::ContainerId{7};
    update.items = {entry(kApple, 2), entry(kRune)};
    app.server(update);
    const auto slots = app.children_of(app.container_root(7));
    EXPECT_EQ(app.shown_id(slots[0]), kApple);
    EXPECT_EQ(app.shown_id(slots[1]), kRune);
    EXPECT_EQ(app.shown_id(slots[2]), 0);

    // An update for a container no window shows still checks its ids.
    update.container_id = msg::ContainerId{99};
    update.items = {entry(4444)};
    app.server(update);
    EXPECT_EQ(app.outdated.size(), 1u);
    // An open with an unknown id adds no window.
    app.server(WindowsApp::open(10, 4, "Odd", {entry(4444)}));
    EXPECT_EQ(app.outdated.size(), 2u);
    EXPECT_EQ(app.container_root(10), Entity::null());
    EXPECT_EQ(app.container_windows(), 1u);
}

// The server's close takes the window away and nothing goes back; the
// player's close (the window's close button) tells the server.
TEST(ContainerWindow, ClosesByTheServerAreNotEchoedClosesByThePlayerAreSent) {
    WindowsApp app;
    app.server(WindowsApp::open(7, 4, "Bag", {entry(kSword)}));
    app.server(WindowsApp::open(8, 4, "Chest", {}));
    app.server(network::events::ContainerClosed{msg::ContainerId{7}});
    EXPECT_EQ(app.container_root(7), Entity::null());
    EXPECT_TRUE(app.sent().empty());
    EXPECT_FALSE(app.world().has_resource<items::container::PreventContainerCloseEvent>());
    // A close for a container no window shows does nothing.
    app.server(network::events::ContainerClosed{msg::ContainerId{55}});

    // The close button is the title bar's last child.
    const Entity window = app.window_of(app.container_root(8));
    Entity bar = Entity::null();
    for (const Entity b : app.all_with<game_ui::window::UIWindowTitleBar>())
        if (app.world().get<engine::Parent>(b)->get() == window) bar = b;
    ASSERT_NE(bar, Entity::null());
    app.click(app.children_of(bar).back());
    EXPECT_EQ(app.container_root(8), Entity::null());
    EXPECT_EQ(app.sent(), std::vector<msg::ClientMessage>{close(8)});
}

// The same container opened again shows what the new message carries, in
// its window, without telling the server it closed.
TEST(ContainerWindow, AReopenedContainerShowsItsNewContents) {
    WindowsApp app;
    app.server(WindowsApp::open(7, 4, "Bag", {entry(kSword)}));
    const Entity window = app.window_of(app.container_root(7));
    app.server(WindowsApp::open(7, 8, "Bag (full)", {entry(kApple, 5), entry(kRune)}));
    EXPECT_EQ(app.container_windows(), 1u);
    const Entity root = app.container_root(7);
    EXPECT_EQ(app.window_of(root), window);
    EXPECT_EQ(app.title_of(root), "Bag (full)");
    const auto slots = app.children_of(root);
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(app.shown_id(slots[0]), kApple);
    EXPECT_EQ(app.shown_id(slots[1]), kRune);
    EXPECT_TRUE(app.sent().empty());
    EXPECT_FALSE(app.world().has_resource<items::container::PreventContainerCloseEvent>());
}

// Into a child container in the same window (the target a use of the bag
// sets), then back up with the parent button.
TEST(ContainerWindow, NavigatesIntoAChildAndBackThroughTheParentButton) {
    WindowsApp app;
    app.server(WindowsApp::open(7, 4, "Backpack", {entry(kBackpack), entry(kSword)}));
    const Entity window = app.window_of(app.container_root(7));
    const WindowId id = app.world().get<game_ui::window::UIWindow>(window)->id;

    app.world().insert_resource(player::interaction::mode::ContainerNavTarget{id});
    app.server(WindowsApp::open(12, 4, "Bag", {entry(kApple, 3)}, true));
    EXPECT_EQ(app.container_root(7), Entity::null());
    const Entity child = app.container_root(12);
    EXPECT_EQ(app.window_of(child), window);
    EXPECT_EQ(app.title_of(child), "Bag");
    EXPECT_FALSE(app.world().has_resource<player::interaction::mode::ContainerNavTarget>());
    EXPECT_EQ(app.sent(), std::vector<msg::ClientMessage>{close(7)});
    app.clear_sent();

    // The parent button: a click asks for the parent and does not reach the
    // title bar; a drag on it does not move the window.
    const Entity button = app.the<items::container::ContainerParentButton>();
    const auto before = app.box_of(window);
    const engine::Vec2 at = app.center_of(button);
    app.move_to(at);
    app.press();
    app.move_to({at.x - 200, at.y + 150});
    app.release();
    EXPECT_FLOAT_EQ(app.box_of(window).left, before.left);
    EXPECT_FLOAT_EQ(app.box_of(window).top, before.top);
    app.clear_sent();
    app.click(button);
    EXPECT_EQ(app.sent(), std::vector<msg::ClientMessage>{msg::OpenParentContainer{msg::ContainerId{12}}});
    EXPECT_EQ(app.world().resource<player::interaction::mode::ContainerNavTarget>()->window, id);
    app.clear_sent();
    app.server(WindowsApp::open(7, 4, "Backpack", {entry(kBackpack), entry(kSword)}));
    EXPECT_EQ(app.window_of(app.container_root(7)), window);
    EXPECT_EQ(app.sent(), std::vector<msg::ClientMessage>{close(12)});
}

// A container shown in another window moves into the target window: the
// other window closes without a CloseContainer.
TEST(ContainerWindow, MovingAContainerBetweenWindowsSendsNoClose) {
    WindowsApp app;
    app.server(WindowsApp::open(7, 4, "Backpack", {}));
    app.server(WindowsApp::open(12, 4, "Bag", {}));
    const Entity target = app.window_of(app.container_root(7));
    app.world().insert_resource(
        player::interaction::mode::ContainerNavTarget{app.world().get<game_ui::window::UIWindow>(target)->id});
    app.server(WindowsApp::open(12, 4, "Bag", {entry(kRune)}));
    EXPECT_EQ(app.container_windows(), 1u);
    EXPECT_EQ(app.window_of(app.container_root(12)), target);
    EXPECT_EQ(app.sent(), std::vector<msg::ClientMessage>{close(7)});
    EXPECT_FALSE(app.world().has_resource<items::container::PreventContainerCloseEvent>());
}

// The window a use asked for was closed before the server answered: the
// container opens in a window of its own instead of in none.
TEST(ContainerWindow, ATargetWindowClosedMeanwhileGivesANewWindow) {
    WindowsApp app;
    app.world().insert_resource(player::interaction::mode::ContainerNavTarget{WindowId{999999}});
    app.server(WindowsApp::open(7, 4, "Bag", {entry(kSword)}));
    const Entity root = app.container_root(7);
    ASSERT_NE(root, Entity::null());
    const Entity window = app.window_of(root);
    ASSERT_NE(window, Entity::null());
    EXPECT_EQ(app.title_of(root), "Bag");
    EXPECT_FALSE(app.world().has_resource<player::interaction::mode::ContainerNavTarget>());
    EXPECT_TRUE(app.sent().empty());
}

TEST(ContainerWindow, HoveringASlotRecordsItAndLeavesADarkOutline) {
    WindowsApp app;
    app.server(WindowsApp::open(7, 4, "Bag", {entry(kSword)}));
    const Entity root = app.container_root(7);
    const auto slots = app.children_of(root);
    app.move_to(app.center_of(slots[2]));
    EXPECT_EQ(app.world().resource<MouseHoverState>()->container, root);
    EXPECT_EQ(app.world().resource<MouseHoverState>()->container_slot, 2u);
    EXPECT_EQ(app.world().get<engine::ui::Outline>(slots[2])->color, items::container::kHoverOutline);
    EXPECT_FALSE(app.world().get<engine::ui::Outline>(slots[1]));
    // Over the icon in slot 0 counts as over the slot.
    app.move_to(app.center_of(slots[0]));
    EXPECT_EQ(app.world().resource<MouseHoverState>()->container_slot, 0u);
    EXPECT_EQ(app.world().get<engine::ui::Outline>(slots[2])->color, items::container::kLeftOutline);
    app.move_to({5, 5});
    EXPECT_EQ(app.world().resource<MouseHoverState>()->container, std::nullopt);
    EXPECT_EQ(app.world().resource<MouseHoverState>()->container_slot, std::nullopt);
    EXPECT_EQ(app.world().get<engine::ui::Outline>(slots[0])->color, items::container::kLeftOutline);
}

}  // namespace
}  // namespace items_test
