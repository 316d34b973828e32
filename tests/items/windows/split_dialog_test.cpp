// The split-stack dialog: the amount an "Ok" moves for each slider value,
// and the dialog driven with the pointer: the thumb dragged, the track
// clicked, "Ok" and "Cancel".
#include "tests/items/windows/windows_app.hpp"

#include "engine/ui/slider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace items_test {
namespace {

using items::split_dialog::SplitAmountText;
using items::split_dialog::SplitDialog;
using items::split_dialog::SplitSlider;
using player::interaction::intent::InContainer;
using player::interaction::intent::InInventory;
using player::interaction::intent::Move;

TEST(SplitAmount, RoundedHalvesAwayFromZeroWithinOneToTheStack) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        std::uint8_t max;
        std::uint8_t amount;
        const char* shown;
    } cases[] = {
        {12, 12, 12, "12"}, {1, 12, 1, "1"},     {2.5f, 12, 3, "3"},   {2.4f, 12, 2, "2"},
        {0.2f, 12, 1, "0"}, {40, 12, 12, "40"},  {-3, 12, 1, "-3"},    {255, 255, 255, "255"},
        {7, 0, 1, "7"},     {nan, 12, 12, "0"},  {inf, 12, 12, "0"},
    };
    for (const auto& c : cases) {
        // The cast to int makes the trace print a number; a `std::uint8_t` streams as a character.
        SCOPED_TRACE(testing::Message() << c.value << " of " << int(c.max));
        // The amount and the text are two separate functions of the same value: the amount is
        // rounded and held to 1..max, the text is only rounded. So 0.2 shows "0" but moves 1, and
        // 40 on a stack of 12 shows "40" but moves 12. A max of 0 still gives 1, and NaN or
        // infinity gives the whole stack with "0" as text.
        EXPECT_EQ(items::split_dialog::split_amount(c.value, c.max), c.amount);
        EXPECT_EQ(items::split_dialog::amount_text(c.value), c.shown);
    }
    EXPECT_EQ(items::split_dialog::prompt(12), "Move how many? (1-12)");
}

class SplitDialogTest : public testing::Test {
protected:
    void open(std::uint8_t count) { app.server(items::events::OpenSplitDialog{from, to, app.item(kCoins, count)}); }
    Entity slider() { return app.the<SplitSlider>(); }
    // The thumb is the slider's first child; `at` throws if the slider has none.
    Entity thumb() { return app.children_of(slider()).at(0); }
    float value() { return app.world().get<engine::ui::Slider>(slider())->value; }
    std::string number() { return app.text_of(app.the<SplitAmountText>()); }
    std::vector<Move> moves() {
        std::vector<Move> out;
        // `std::get` throws on any intent that is not a Move, so a stray intent of another kind
        // fails the test. The recorder is not cleared between steps, so the result covers
        // everything since the app was built.
        for (const auto& i : *app.intents.seen) out.push_back(std::get<Move>(i.kind));
        return out;
    }

    WindowsApp app;
    const InContainer from{msg::ContainerId{7}, 3};
    const InInventory to{msg::InventorySlot::Backpack};
};

TEST_F(SplitDialogTest, OpensOnTheWholeStackAndOkMovesIt) {
    open(12);
    const Entity root = app.the<SplitDialog>();
    EXPECT_TRUE(app.world().get<game_ui::modal::ModalDialogRoot>(root));
    EXPECT_EQ(app.labelled("Move Objects") != Entity::null(), true);
    EXPECT_NE(app.labelled("Move how many? (1-12)"), Entity::null());
    EXPECT_EQ(value(), 12);
    EXPECT_EQ(number(), "12");
    // The thumb at the right end of the track.
    const auto track = app.box_of(slider());
    const auto knob = app.box_of(thumb());
    // The thumb stops one pixel inside the track: on a track from 100 to 300 its right edge is
    // expected at 299.
    EXPECT_NEAR(knob.left + knob.width, track.left + track.width - 1, 0.5f);

    app.click(app.labelled("Ok"));
    ASSERT_EQ(moves().size(), 1u);
    // The outer parentheses are needed, because the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(moves()[0], (Move{12, msg::ItemId{kCoins}, from, to}));
    EXPECT_TRUE(app.all_with<SplitDialog>().empty());
}

TEST_F(SplitDialogTest, TheThumbDraggedToTheLeftEndMovesOne) {
    open(12);
    const engine::Vec2 grip = app.center_of(thumb());
    app.move_to(grip);
    app.press();
    // The end point is absolute and far to the left, so the value has to stop at 1 however far the
    // pointer goes on.
    app.move_to({grip.x - 400, grip.y});
    app.release();
    EXPECT_EQ(value(), 1);
    EXPECT_EQ(number(), "1");
    const auto track = app.box_of(slider());
    EXPECT_NEAR(app.box_of(thumb()).left, track.left + 1, 0.5f);

    // A click on the middle of the track takes the value there.
    app.click_at(app.center_of(slider()));
    // The middle of the range 1..12 is (1 + 12) / 2 = 6.5; the tolerance accepts 5.5 to 7.5, which
    // is why the text below is compared with the rounded value and not with a fixed number.
    EXPECT_NEAR(value(), 6.5f, 1.0f);
    EXPECT_EQ(number(), fmt::format("{}", static_cast<int>(std::round(value()))));

    app.move_to(grip);
    // The click has moved the thumb, so its centre is looked up again; `grip` still holds the
    // place it had when the dialog opened.
    app.move_to(app.center_of(thumb()));
    app.press();
    app.move_to({grip.x - 400, grip.y});
    app.release();
    app.click(app.labelled("Ok"));
    // One Move in total also shows that the two drags and the track click sent none by themselves.
    ASSERT_EQ(moves().size(), 1u);
    EXPECT_EQ(moves()[0].amount, 1);
}

TEST_F(SplitDialogTest, CancelMovesNothingAndASecondRequestWaits) {
    open(12);
    // A second Ctrl-drop while the dialog is open does nothing.
    app.server(items::events::OpenSplitDialog{to, from, app.item(kApple, 40)});
    ASSERT_EQ(app.all_with<SplitDialog>().size(), 1u);
    // The second request swaps the ends and brings 40 apples, so if it replaced the first, either
    // this location or the number 12 below would change.
    EXPECT_EQ(app.world().get<SplitDialog>(app.the<SplitDialog>())->from, (player::interaction::intent::ThingLocation{from}));
    EXPECT_EQ(number(), "12");
    app.click(app.labelled("Cancel"));
    EXPECT_TRUE(moves().empty());
    EXPECT_TRUE(app.all_with<SplitDialog>().empty());
    // Escape is Cancel too.
    open(5);
    app.keys({engine::input::KeyCode::Escape});
    EXPECT_TRUE(app.all_with<SplitDialog>().empty());
    // Nothing was cleared in between, so this covers both the Cancel click and Escape.
    EXPECT_TRUE(moves().empty());
}

}  // namespace
}  // namespace items_test
