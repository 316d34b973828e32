// Floating dialogs dragged by their title bar and closed by their button,
// through the real pointer path.
#include "tests/game_ui/toolkit_app.hpp"

#include "src/game_ui/context_menu.hpp"
#include "src/game_ui/floating.hpp"
#include "src/game_ui/modal.hpp"

#include "engine/ui/ui_layout.hpp"
#include "tests/engine/ui/absolute_box.hpp"

namespace game_ui_test {
namespace {

using engine::ui::Val;
using game_ui::floating::FloatingDialog;
using game_ui::floating::FloatingDialogClosed;

// Spawns one "Shop" dialog per test and drives it with simulated pointer moves, presses and
// releases. Position is read back from the frame's Node, layout from the computed boxes, and
// closing from the recorded FloatingDialogClosed events. Boxes exist only after a frame has run,
// so SetUp steps two frames before a test looks for anything to point at. The app is declared
// before the recorder because the recorder is built from it.
class FloatingDialogTest : public testing::Test {
protected:
    void SetUp() override {
        t.load();
        engine::ui::Node frame = engine::test::absolute_box(200, 60, 190, 0);
        frame.height = Val::automatic();
        frame.flex_direction = engine::ui::FlexDirection::Column;
        frame.border = engine::ui::Sides::all(Val::px(2));
        panel = t.with_commands(
            [&](engine::Commands& c) { return FloatingDialog::spawn(c, t.assets(), "Shop", frame); });
        t.frames(2);
        const auto& bar = *t.world().get<engine::Children>(panel.title_bar);
        ASSERT_EQ(bar.size(), 2u) << "title text, then the close button";
        close = bar[1];
    }
    // Reads the left and top set on the frame's Node, not the computed box, so a drag shows here
    // before the next layout pass.
    engine::Vec2 place() {
        const auto& n = *t.world().get<engine::ui::Node>(panel.frame);
        return {n.left.value, n.top.value};
    }

    ToolkitApp t;
    Recorder<FloatingDialogClosed> closed{t.app};
    game_ui::modal::DialogPanel panel;
    Entity close;
};

TEST_F(FloatingDialogTest, DraggingTheTitleBarMovesTheDialogByExactlyTheDrag) {
    const auto bar = t.box_of(panel.title_bar);
    EXPECT_EQ(bar.height, 20);
    // Grab the bar left of its title.
    const engine::Vec2 grip{bar.left + 3, bar.top + 10};
    t.move_to(grip);
    t.press();
    // Two moves in one drag: the offsets count from the grip, not from each other, so the total is
    // (15, -8) and the frame goes from (200, 60) to (215, 52).
    t.move_to({grip.x + 10, grip.y - 5});
    t.move_to({grip.x + 15, grip.y - 8});
    t.release();
    EXPECT_EQ(place(), (engine::Vec2{215, 52}));
    t.frames(1);
    EXPECT_NEAR(t.box_of(panel.frame).left, 215, 0.5) << "laid out where it was dragged";

    // No clamping: it may leave the window.
    const engine::Vec2 from = t.center_of(panel.title_bar);
    t.move_to({from.x - 20, from.y});
    t.press();
    // The top stands at 52 here, so 60 px up puts it at -8.
    t.move_to({from.x - 20, from.y - 60});
    t.release();
    EXPECT_LT(place().y, 0);
    EXPECT_EQ(closed.size(), 0u);
}

TEST_F(FloatingDialogTest, TheCloseButtonReportsAClickAndIsNoGrip) {
    const auto box = t.box_of(close);
    EXPECT_EQ(box.width, 10);
    EXPECT_EQ(box.height, 10);
    const auto bar = t.box_of(panel.title_bar);
    EXPECT_NEAR(box.left + box.width, bar.left + bar.width - 6, 0.5) << "at the bar's right end";

    // Pressed, moved off and released elsewhere: no click, and no move.
    const engine::Vec2 start = place();
    t.move_to(t.center_of(close));
    t.press();
    // The pointer stays down while leaving the button; had the press also gripped the title bar,
    // this move would drag the dialog.
    t.move_to({300, 300});
    t.release();
    EXPECT_EQ(closed.size(), 0u);
    EXPECT_EQ(place(), start);

    t.click_at(t.center_of(close));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].dialog, panel.frame);
    t.frames(3);
    EXPECT_TRUE(t.world().contains(panel.frame)) << "its owner closes it";
}

TEST_F(FloatingDialogTest, MenusAndModalDialogsOpenAboveIt) {
    // The modal is spawned before the menu, yet must end up above it, so spawn order alone cannot
    // give the expected stacking.
    const Entity modal = t.with_commands([&](engine::Commands& c) {
        return game_ui::modal::spawn_message_modal("Notice", "Text", c, t.assets(), t.modal_order());
    });
    const Entity menu = t.with_commands([&](engine::Commands& c) {
        return game_ui::context_menu::ContextMenu{{game_ui::context_menu::ContextMenuItem::action("Look")}}.spawn(
            c, t.assets(), 210, 70);
    });
    t.frames(2);
    const std::vector<Entity> order = engine::ui::ui_stack_order(t.world());
    const auto at = [&](Entity e) { return std::find(order.begin(), order.end(), e) - order.begin(); };
    EXPECT_LT(at(panel.frame), at(menu));
    EXPECT_LT(at(menu), at(modal));
}

}  // namespace
}  // namespace game_ui_test
