// Context menus picked, dismissed and kept on screen through the real
// pointer and keyboard path.
#include "tests/game_ui/toolkit_app.hpp"

#include "src/game_ui/context_menu.hpp"
#include "src/game_ui/modal.hpp"

#include "engine/ui/pointer.hpp"
#include "engine/ui/ui_layout.hpp"

namespace game_ui_test {
namespace {

using game_ui::context_menu::ContextMenu;
using game_ui::context_menu::ContextMenuItem;
using game_ui::context_menu::ContextMenuPanel;
using game_ui::context_menu::ContextMenuPicked;
using game_ui::context_menu::ContextMenuRoot;
using game_ui::context_menu::ContextMenuRow;
using game_ui::context_menu::ContextMenuSeparator;

// Look, a line, Use, a disabled Attack, a line, Follow.
std::vector<ContextMenuItem> thing_items() {
    // Separators take up indices too: Look is 0, the lines are 1 and 4, Use is 2, Attack is 3 and
    // Follow is 5. The tests below depend on these positions.
    return {ContextMenuItem::action("Look"),          ContextMenuItem::separator_line(),
            ContextMenuItem::action("Use"),           ContextMenuItem::action("Attack", false),
            ContextMenuItem::separator_line(),        ContextMenuItem::action("Follow")};
}

// Opens menus over a node that fills the window, so a test can check both what the menu did and
// whether a click fell through it.
class ContextMenuTest : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        // A node under everything that counts the clicks reaching it.
        engine::ui::Node n;
        // Full width and height, so that wherever a click lands, one that gets past the menu is
        // counted.
        n.width = engine::ui::Val::percent(100);
        n.height = engine::ui::Val::percent(100);
        const Entity world_view = t.world().spawn(n);
        t.world().observe_entity(world_view,
                                 [c = beneath](engine::Trigger<engine::ui::Pointer<engine::ui::Click>>) { ++*c; });
    }
    Entity open(std::vector<ContextMenuItem> items, engine::Vec2 at) {
        // Spawning goes through commands, and the root's entity comes back to identify the menu in
        // the checks that follow.
        const Entity root = t.with_commands([&](engine::Commands& c) {
            return ContextMenu{std::move(items)}.spawn(c, t.assets(), at.x, at.y);
        });
        // Laid out, then kept on screen and laid out again.
        t.frames(2);
        return root;
    }
    // The panel is the root's first child. This reads the children of a living root, so it must
    // not be called once the menu has closed.
    Entity panel_of(Entity root) { return (*t.world().get<engine::Children>(root))[0]; }
    // The panel's children: rows and separators in item order.
    Entity item(Entity root, std::size_t i) { return (*t.world().get<engine::Children>(panel_of(root)))[i]; }
    // A closed menu is despawned with its root, so the entity's existence is the test for being
    // open.
    bool open_now(Entity root) { return t.world().contains(root); }

    // Comes before the recorder, which is built from its app.
    ToolkitApp t;
    Recorder<ContextMenuPicked> picked{t.app};
    // Shared with the observer set up in SetUp, which holds its own copy of the pointer and counts
    // through it.
    std::shared_ptr<int> beneath = std::make_shared<int>(0);
};

TEST_F(ContextMenuTest, ClickingAnItemPicksItsIndexOrLeavesTheMenuOpen) {
    struct Case {
        const char* name;
        std::size_t item;
        engine::input::MouseButton button;
        std::optional<std::size_t> index;  // none: nothing picked, still open
    };
    using engine::input::MouseButton;
    // A picked index is the place in the full item list, lines included, so Use reports 2 and not
    // 1. Lines and disabled items swallow the click without closing, and the right button picks as
    // well as the left.
    const std::vector<Case> cases{
        {"Look", 0, MouseButton::Left, 0},
        {"the first line", 1, MouseButton::Left, std::nullopt},
        {"Use, counting the line", 2, MouseButton::Left, 2},
        {"the disabled Attack", 3, MouseButton::Left, std::nullopt},
        {"Follow, with the right button", 5, MouseButton::Right, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picked.clear();
        const Entity root = open(thing_items(), {100, 100});
        t.click_at(t.center_of(item(root, c.item)), c.button);
        if (c.index) {
            // Guards the reads of picked[0], and also shows that one click makes one pick, not
            // several.
            ASSERT_EQ(picked.size(), 1u);
            EXPECT_EQ(picked[0].menu, root);
            EXPECT_EQ(picked[0].index, *c.index);
            EXPECT_FALSE(open_now(root)) << "a pick closes the menu";
        } else {
            EXPECT_EQ(picked.size(), 0u);
            EXPECT_TRUE(open_now(root));
            // These menus are still open, so they are removed by hand and the next case starts
            // without one.
            t.world().despawn(root);
        }
    }
    // The counter is not reset between cases, so this one check covers the clicks of all five.
    EXPECT_EQ(*beneath, 0) << "no click went through the menu";
}

TEST_F(ContextMenuTest, ThePickedRowsMarkerIsStillThereWhenThePickIsHeard) {
    struct ThingMenu {};
    auto saw_marker = std::make_shared<bool>(false);
    // The observer runs while the pick is being announced. The query finds the menu only if its
    // root and marker still exist then, so the menu may be despawned only after its listeners have
    // run; otherwise they could not tell which kind of menu was picked.
    t.app.add_observer([saw_marker](engine::Trigger<ContextMenuPicked> p,
                                    engine::Query<engine::Entity, engine::With<ThingMenu>> menus) {
        *saw_marker = menus.contains(p->menu);
    });
    const Entity root = open(thing_items(), {100, 100});
    // The marker goes on the root, because that is the entity the picked event names as its menu.
    t.world().insert(root, ThingMenu{});
    t.click_at(t.center_of(item(root, 0)));
    EXPECT_TRUE(*saw_marker);
}

TEST_F(ContextMenuTest, TheRowUnderThePointerIsHighlighted) {
    const Entity root = open(thing_items(), {100, 100});
    // Looks the row up again on each call, so it returns the present colour and not one from
    // before a pointer move.
    const auto background = [&](std::size_t i) {
        return t.world().get<engine::ui::BackgroundColor>(item(root, i))->color;
    };
    const auto highlight = engine::render::Color::srgb(0.25f, 0.32f, 0.45f);
    const auto clear = engine::render::Color::transparent();
    t.move_to(t.center_of(item(root, 2)));
    EXPECT_EQ(background(2), highlight);
    // Moving straight from one row to another has to clear the first as well as light the second.
    t.move_to(t.center_of(item(root, 0)));
    EXPECT_EQ(background(2), clear);
    EXPECT_EQ(background(0), highlight);
    // Leaving row 0 clears it even though the disabled row takes no highlight, so no row is lit.
    t.move_to(t.center_of(item(root, 3)));  // disabled
    EXPECT_EQ(background(0), clear);
    EXPECT_EQ(background(3), clear);
}

TEST_F(ContextMenuTest, OutsideClickEscapeAndAnotherMenuCloseIt) {
    // Outside the panel, and between rows on its padding.
    Entity root = open(thing_items(), {100, 100});
    const auto panel = t.box_of(panel_of(root));
    // One pixel inside the panel's corner lies on its padding, where there is no row to pick, yet
    // it is not outside either.
    t.click_at({panel.left + 1, panel.top + 1});
    EXPECT_TRUE(open_now(root)) << "the panel's own padding keeps it open";
    // 30 pixels beyond the panel's right edge. The click closes the menu but picks nothing and
    // does not reach the node below.
    t.click_at({panel.left + panel.width + 30, panel.top});
    EXPECT_FALSE(open_now(root));
    EXPECT_EQ(picked.size(), 0u);
    EXPECT_EQ(*beneath, 0) << "the closing click stays with the menu";

    root = open(thing_items(), {100, 100});
    t.keys({KeyCode::Escape});
    EXPECT_FALSE(open_now(root));

    const Entity first = open(thing_items(), {100, 100});
    // Opening the second menu is what closes the first; no click or key comes between them.
    const Entity second = open({ContextMenuItem::action("Assign Spell")}, {300, 200});
    EXPECT_FALSE(open_now(first));
    EXPECT_TRUE(open_now(second));
    EXPECT_EQ(t.count_with<ContextMenuRoot>(), 1u);
}

TEST_F(ContextMenuTest, EscapeClosesTheMenuAndAnswersTheDialogBeneath) {
    Recorder<game_ui::modal::DialogButtonPressed> pressed{t.app};
    // The dialog is opened first, so the menu lies above it when Escape is pressed.
    const Entity dialog = t.with_commands([&](engine::Commands& c) {
        return game_ui::modal::spawn_message_modal("Notice", "Text", c, t.assets(), t.modal_order());
    });
    const Entity menu = open(thing_items(), {100, 100});
    // A single press does both: the menu does not keep the key from the dialog, which answers as
    // if a button had been pressed.
    t.keys({KeyCode::Escape});
    EXPECT_FALSE(open_now(menu));
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].dialog, dialog);
}

TEST_F(ContextMenuTest, APanelIsKeptInsideTheWindowAtEveryEdge) {
    // The expected positions are worked out from this size, so it has to match the window the test
    // app lays out.
    constexpr float W = 640, H = 480;
    struct Case {
        const char* name;
        engine::Vec2 at;
        std::string label;  // of the one row
        // Expected left and top; NaN: the panel's size decides (W - w, H - h).
        float left, top;
    };
    // Not a number cannot be mistaken for a real position. It is also unequal to itself, so it has
    // to be tested with isnan and not with ==.
    const float fit = std::numeric_limits<float>::quiet_NaN();
    // For a menu at 630, 80 the left edge moves back to 640 minus the panel's width and the top
    // stays at 80; each axis is handled on its own. Negative positions become 0. For a panel wider
    // than 640 that difference is negative, and the left edge wins with 0.
    const std::vector<Case> cases{
        {"inside", {100, 80}, "Look", 100, 80},
        {"past the right edge", {W - 10, 80}, "Look", fit, 80},
        {"past the bottom edge", {100, H - 10}, "Look", 100, fit},
        {"past the bottom-right corner", {W + 50, H + 50}, "Look", fit, fit},
        {"past the left and top edges", {-30, -12}, "Look", 0, 0},
        {"wider than the window", {200, 80}, std::string(120, 'W'), 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entity root = open({ContextMenuItem::action(c.label)}, c.at);
        const auto box = t.box_of(panel_of(root));
        const auto& node = *t.world().get<engine::ui::Node>(panel_of(root));
        const float left = std::isnan(c.left) ? W - box.width : c.left;
        const float top = std::isnan(c.top) ? H - box.height : c.top;
        // Checks the position written to the node closely; the laid-out box below gets half a
        // pixel of tolerance.
        EXPECT_NEAR(node.left.value, left, 0.01);
        EXPECT_NEAR(node.top.value, top, 0.01);
        EXPECT_NEAR(box.left, left, 0.5) << "as laid out";
        EXPECT_NEAR(box.top, top, 0.5);
        // Makes sure the long label really is wider than the window; a narrower panel would only
        // repeat the right-edge case.
        if (c.label.size() > 100) EXPECT_GT(box.width, W);
        t.world().despawn(root);
    }
}

}  // namespace
}  // namespace game_ui_test
