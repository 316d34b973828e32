// The trade dialog driven as a player drives it: the server's events open,
// refresh and close it; the pointer and the keyboard pick tabs, search,
// select, set the amount and press "Ok" or the close button.
#include "tests/game_ui/shop/shop_app.hpp"
#include "tests/game_ui/list_wheel_cases.hpp"

#include "src/game_ui/format.hpp"
#include "src/shared/game_ui/style.hpp"
#include "src/items/ui_item.hpp"

#include "engine/ui/pointer.hpp"
#include "tests/support/protocol/log_capture.hpp"

#include <algorithm>

namespace game_ui_test {
namespace {

using Strings = std::vector<std::string>;

// Yields null when the message holds another alternative, so the tests assert the pointer before
// reading through it. The pointer reaches into the message itself and must not outlive it, which
// is why the tests read `buy` and `sell` while a local `sent` still holds the messages.
template <class T>
const T* as(const m::ClientMessage& message) {
    return std::get_if<T>(&message);
}

// googletest builds a new fixture for each test, so no dialog, sent message or search text carries
// over from one test to the next. Tests that need another window size, or a new app for each case,
// use a plain TEST and build their own ShopApp.
class ShopWindowTest : public testing::Test {
protected:
    ShopApp t;
};

TEST_F(ShopWindowTest, OpensCentredOnTheWindowAndFilledInItsFirstFrame) {
    // The event is triggered by hand and followed by exactly one frame, because the test is about
    // that first frame: a dialog filled only in its second would fail here.
    t.world().trigger(network::events::ShopReceived{tobin()});
    t.frames(1);
    const Entity dialog = t.dialog();
    const auto& frame = *t.world().get<engine::ui::Node>(dialog);
    EXPECT_EQ(frame.left, engine::ui::Val::px(545)) << "(1280 - 190) / 2";
    EXPECT_EQ(frame.top, engine::ui::Val::px(60));
    EXPECT_EQ(frame.width, engine::ui::Val::px(190));
    EXPECT_EQ(t.window()->tab, ShopTab::Buy);
    EXPECT_EQ(t.row_names(), (Strings{"apple", "flask of water", "short sword"})) << "the Buy tab's offers";
    EXPECT_EQ(t.readout(ReadoutKind::Gold), "1,234");
    EXPECT_EQ(t.readout(ReadoutKind::Amount), "");
    EXPECT_EQ(t.readout(ReadoutKind::Price), "");
    EXPECT_EQ(t.texts_under(t.rows()[0]), (Strings{"apple", "Price 3, 1.50 oz"}));
    EXPECT_EQ(t.texts_under(t.rows()[2]), (Strings{"short sword", "Price 400, 35.00 oz"}));

    // The checks above read the style the dialog asks for; these read the box it was given, which
    // takes another frame. Half a pixel of tolerance allows for rounding in the layout.
    t.frames(1);
    EXPECT_EQ(t.texts_under(dialog).front(), "NPC Trade");
    const auto box = t.box_of(dialog);
    EXPECT_NEAR(box.left, 545, 0.5);
    EXPECT_NEAR(box.width, 190, 0.5);
}

TEST(ShopWindowPlacement, ANarrowWindowPutsTheDialogAtItsLeftEdge) {
    // The window is narrower than the dialog: centring alone would give (150 - 190) / 2 = -20, so
    // the left edge has to be held at 0.
    ShopApp t(engine::window::WindowMode::Headless, 150, 400);
    t.receive(tobin());
    EXPECT_EQ(t.world().get<engine::ui::Node>(t.dialog())->left, engine::ui::Val::px(0));
}

// Selling: an item the player does not hold is greyed out and cannot be
// picked; picking a held one offers all of it; going back to Buy forgets
// the selection.
TEST_F(ShopWindowTest, TabsSelectionAndReadouts) {
    t.receive(tobin());
    t.click(t.tab(ShopTab::Sell));
    t.frames(1);
    EXPECT_EQ(t.window()->tab, ShopTab::Sell);
    EXPECT_EQ(t.row_names(), (Strings{"apple", "short sword", "energy rune"}));
    // Reaches the name's text by position: the row's second child is the text column, whose first
    // child is the name. The first child of a row is its icon. A change to the order in which a
    // row is built breaks this lookup.
    const auto colour = [&](Entity row) {
        return t.world().get<engine::text::Text>((*t.world().get<engine::Children>(
                                                      (*t.world().get<engine::Children>(row))[1]))[0])
            ->sections[0]
            .color;
    };
    EXPECT_EQ(colour(t.rows()[2]), game_ui::style::kDisabledTextGrey) << "no rune held";
    EXPECT_EQ(colour(t.rows()[0]), engine::render::Color::white());
    const auto& sell_border = *t.world().get<engine::ui::BorderColor>(t.tab(ShopTab::Sell));
    EXPECT_EQ(sell_border.top, game_ui::style::kDarkBevel) << "the chosen tab is pressed in";
    EXPECT_EQ(t.world().get<engine::ui::BorderColor>(t.tab(ShopTab::Buy))->top, game_ui::style::kLightBevel);

    // Row 2 is the energy rune, greyed out because none is held. The click has to leave the
    // selection empty rather than select the item with an amount of zero.
    t.click(t.rows()[2]);
    t.frames(1);
    EXPECT_FALSE(t.window()->selected) << "a disabled row cannot be selected";

    t.click(t.rows()[0]);
    t.frames(1);
    ASSERT_TRUE(t.window()->selected);
    EXPECT_EQ(t.window()->selected->item_id, kApple);
    // The slider ends at the number held, and a sale starts at that end. The price readout is the
    // total for the amount, so 5 apples showing a price of 5 means 1 gold each.
    EXPECT_EQ(t.slider().end, 5);
    EXPECT_EQ(t.slider().value, 5) << "everything held";
    EXPECT_EQ(t.readout(ReadoutKind::Amount), "5");
    EXPECT_EQ(t.readout(ReadoutKind::Price), "5");
    EXPECT_EQ(t.world().get<engine::ui::BackgroundColor>(t.rows()[0])->color, game_ui::style::kSelectedRow);
    // The selected item's picture is a child of the icon slot, so the slot has one child while
    // something is selected and none afterwards.
    const auto* icon_kids = t.world().get<engine::Children>(t.only<SelectedIcon>());
    ASSERT_TRUE(icon_kids && icon_kids->size() == 1);
    EXPECT_EQ(t.world().get<items::ui_item::UiItem>((*icon_kids)[0])->item->config->id, kApple);

    // Changing the tab has to undo every trace of the selection: the readouts, the slider's range,
    // the icon and the row's highlight are each checked, since each could go stale on its own.
    t.click(t.tab(ShopTab::Buy));
    t.frames(1);
    EXPECT_FALSE(t.window()->selected);
    EXPECT_EQ(t.readout(ReadoutKind::Amount), "");
    EXPECT_EQ(t.readout(ReadoutKind::Price), "");
    EXPECT_EQ(t.slider().end, 1);
    EXPECT_EQ(t.slider().value, 1);
    icon_kids = t.world().get<engine::Children>(t.only<SelectedIcon>());
    // A slot without a Children component and one with an empty list both count as showing no
    // icon.
    EXPECT_TRUE(!icon_kids || icon_kids->empty());
    EXPECT_EQ(t.world().get<engine::ui::BackgroundColor>(t.rows()[0])->color, engine::render::Color::transparent());
}

// Buying: the slider's track is clicked, the readouts follow the amount,
// and "Ok" sends that amount; without a selection it sends nothing.
TEST_F(ShopWindowTest, TheSliderSetsTheAmountThatOkBuys) {
    t.receive(tobin());
    t.click(t.ok_button());
    EXPECT_TRUE(t.messages().empty()) << "nothing selected";

    t.click(t.rows()[0]);  // apples: 1,234 gold at 3 buys 411, capped at 100
    t.frames(1);
    EXPECT_EQ(t.slider().end, 100);
    EXPECT_EQ(t.slider().value, 1) << "a purchase starts at one";

    // The middle of the track asks for 1 + 99 × 0.5, on a whole step.
    const auto track = t.box_of(t.only<ShopSlider>());
    t.click_at({track.left + track.width / 2, track.top + track.height / 2});
    t.frames(1);
    const int amount = static_cast<int>(t.slider().value);
    // The exact middle is 50.5, which is no whole step, so the slider may settle on either side of
    // it. The checks below use the amount read back from the slider instead of a fixed 51.
    EXPECT_NEAR(amount, 51, 1);
    EXPECT_EQ(t.readout(ReadoutKind::Amount), std::to_string(amount));
    // The price follows the amount at 3 gold an apple: 51 apples read 153.
    EXPECT_EQ(t.readout(ReadoutKind::Price), game_ui::format_thousands(3u * amount));
    // The thumb is the slider's first child.
    const Entity thumb = (*t.world().get<engine::Children>(t.only<ShopSlider>()))[0];
    // Adding 5 compares the thumb's middle, not its left edge, with the middle of the track. At 51
    // the thumb stands at 50 / 99 of the range, just past the half, which the tolerance of 2
    // absorbs.
    EXPECT_NEAR(t.box_of(thumb).left + 5, track.left + track.width / 2, 2.0) << "the thumb jumped there";

    t.click(t.ok_button());
    const auto sent = t.messages();
    ASSERT_EQ(sent.size(), 1u);
    const auto* buy = as<m::ShopBuy>(sent[0]);
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->item_id, m::ItemId{kApple});
    EXPECT_EQ(buy->subtype, 0);
    EXPECT_EQ(buy->amount, amount);
    EXPECT_TRUE(t.window()) << "the dialog stays open";

    // Dragged past the track's end: the most that can be bought.
    t.move_to(t.center_of(thumb));
    t.press();
    // The pointer ends 40 pixels to the right of the track while the button is still down, so the
    // drag has to go on outside the slider and stop at its end, 100, for a total of 300.
    t.move_to({track.left + track.width + 40, track.top + 3});
    t.release();
    t.frames(1);
    EXPECT_EQ(t.slider().value, 100);
    EXPECT_EQ(t.readout(ReadoutKind::Price), "300");
}

TEST_F(ShopWindowTest, SellingSendsTheChosenAmountOnTheSellTab) {
    t.receive(tobin());
    t.click(t.tab(ShopTab::Sell));
    // The Sell tab lists apple, short sword, energy rune, so index 1 is the sword. With one held,
    // the amount starts at 1 and the price reads 120.
    t.click(t.rows()[1]);  // the one sword
    t.frames(1);
    EXPECT_EQ(t.readout(ReadoutKind::Price), "120");
    t.click(t.ok_button());
    const auto sent = t.messages();
    ASSERT_EQ(sent.size(), 1u);
    const auto* sell = as<m::ShopSell>(sent[0]);
    ASSERT_TRUE(sell);
    EXPECT_EQ(sell->item_id, m::ItemId{kSword});
    EXPECT_EQ(sell->amount, 1);
}

TEST_F(ShopWindowTest, SearchTypedIntoTheFieldAndClearedByItsButton) {
    t.receive(tobin());
    const Entity field = t.only<ShopSearch>();
    t.click(field);
    EXPECT_EQ(t.world().resource<engine::ui::InputFocus>()->entity, field);
    // Capitals and surrounding spaces must not matter to the match, so this still finds "flask of
    // water", while the window keeps the text exactly as typed.
    t.type(" FLASK ");
    t.frames(1);
    EXPECT_EQ(t.window()->search, " FLASK ") << "kept as typed";
    EXPECT_EQ(t.row_names(), (Strings{"flask of water"}));

    t.type("es");
    t.frames(1);
    EXPECT_TRUE(t.rows().empty()) << "longer than every name";

    // The button has to empty the field as well as the filter: the field's own text is checked
    // beside the rows, which must all come back.
    t.click(t.clear_button());
    t.frames(1);
    EXPECT_EQ(t.world().get<engine::ui::TextInputField>(field)->text, "");
    EXPECT_EQ(t.row_names(), (Strings{"apple", "flask of water", "short sword"}));
}

TEST_F(ShopWindowTest, ASelectionLeavesWithItsOfferFromTheSearch) {
    t.receive(tobin());
    // Row 2 is the short sword, which a search for "apple" filters out. A selection that stayed
    // would let "Ok" trade an item the player no longer sees in the list.
    t.click(t.rows()[2]);
    t.frames(1);
    ASSERT_TRUE(t.window()->selected);
    t.click(t.only<ShopSearch>());
    t.type("apple");
    t.frames(1);
    EXPECT_FALSE(t.window()->selected);
    EXPECT_EQ(t.readout(ReadoutKind::Amount), "");
}

// A merchant may list one item more than once, at prices the player can and
// cannot pay. The row that can be traded selects the item, whichever comes
// first, and "Ok" buys it at that row's price; the selection goes only when
// none of the item's offers can be traded any more.
struct DuplicateOfferCase {
    // Names the case in the failure output through SCOPED_TRACE.
    const char* name;
    std::vector<m::ShopOffer> offers;
    std::size_t clicked;                      // the row the player clicks
    std::optional<std::uint64_t> money_next;  // the server's next update, when set
    bool kept;                                // the selection stays
    const char* price;                        // the "Price:" readout for one
};

// Runs one case in an app of its own. A failed ASSERT returns from this function only, so the
// caller's loop still goes on to the remaining cases.
void play(const DuplicateOfferCase& c) {
    ShopApp t;
    m::Shop shop = tobin();
    shop.offers = c.offers;
    t.receive(shop);
    ASSERT_EQ(t.rows().size(), 2u);
    t.click(t.rows()[c.clicked]);
    t.frames(1);
    // The update comes from the same merchant with the same offers, so it refreshes the open
    // dialog and puts the selection to the test against the new money. A different name would
    // replace the dialog and lose the selection anyway.
    if (c.money_next) {
        shop.money = *c.money_next;
        t.receive(shop);
    }
    EXPECT_EQ(t.window()->selected.has_value(), c.kept);
    EXPECT_EQ(t.readout(ReadoutKind::Price), c.price);

    // "Ok" is clicked in every case: when the selection was dropped, the click must send nothing.
    t.click(t.ok_button());
    const auto sent = t.messages();
    if (!c.kept) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    const auto* buy = as<m::ShopBuy>(sent[0]);
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->item_id, m::ItemId{kApple});
    EXPECT_EQ(buy->subtype, 0);
    EXPECT_EQ(buy->amount, 1);
}

TEST(ShopSelection, AnItemListedTwiceIsTradedThroughARowThatCanBe) {
    // The offers differ only in price, 5000 being beyond the player's 1,234 gold. In the third
    // case the row at 5 is clicked and the money then falls to 4: that row is priced out, the one
    // at 3 is not, so the selection stays and the price reads 3. In the last case 2 gold pays for
    // neither 3 nor 5, so the selection goes.
    const DuplicateOfferCase cases[] = {
        {"unpayable first, payable second", {offer(kApple, 0, 150, 5000, 0), offer(kApple, 0, 150, 3, 0)}, 1,
         std::nullopt, true, "3"},
        {"payable first, unpayable second", {offer(kApple, 0, 150, 3, 0), offer(kApple, 0, 150, 5000, 0)}, 0,
         std::nullopt, true, "3"},
        {"the first priced out later, the second still payable",
         {offer(kApple, 0, 150, 5, 0), offer(kApple, 0, 150, 3, 0)}, 0, 4, true, "3"},
        {"both priced out later", {offer(kApple, 0, 150, 3, 0), offer(kApple, 0, 150, 5, 0)}, 0, 2, false, ""},
    };
    for (const DuplicateOfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        play(c);
    }
}

// Eight offers, more than the list shows at once.
m::Shop eight_flasks() {
    m::Shop many = tobin();
    many.offers.clear();
    // The eight offers share one item id and differ in the subtype, 1 to 8, so the list must keep
    // a row for each instead of merging them by item.
    for (std::uint8_t fluid = 1; fluid <= 8; ++fluid) many.offers.push_back(offer(kFlask, fluid, 1000, 10, 0));
    return many;
}

TEST_F(ShopWindowTest, TheWheelScrollsTheListByRows) {
    t.receive(eight_flasks());
    ASSERT_EQ(t.rows().size(), 8u);
    const Entity list = t.only<ShopList>();
    // Reads the position from the computed node, which holds the scroll as the layout applied it.
    const auto scroll = [&] { return t.world().get<engine::ui::ComputedNode>(list)->scroll_position.y; };
    // The pointer has to be over the list for the wheel to reach it.
    t.move_to(t.center_of(t.rows()[0]));
    t.wheel(-1);
    t.frames(1);
    EXPECT_EQ(scroll(), 36);
    // Twenty lines ask for 20 × 36 = 720 pixels, more than the 8 × 36 = 288 of all the rows
    // together, so the list must stop at its end.
    t.wheel(-20);
    t.frames(1);
    const auto* c = t.world().get<engine::ui::ComputedNode>(list);
    // The furthest scroll is the height of the content less the visible height. The node's size is
    // in physical pixels, and the inverse scale factor turns it into the logical pixels that the
    // scroll uses.
    EXPECT_NEAR(scroll(), 8 * 36 - c->size.y * c->inverse_scale_factor, 0.5) << "down to the last row";
    t.wheel(20);
    t.frames(1);
    EXPECT_EQ(scroll(), 0);
}

// A wheel line moves the list a row; a touchpad's or smooth wheel's pixels
// move it by exactly those pixels; both stop at the first and the last row.
TEST_F(ShopWindowTest, WheelLinesMoveRowsAndPixelsMovePixels) {
    t.receive(eight_flasks());
    ASSERT_EQ(t.rows().size(), 8u);
    check_list_wheel(t, t.only<ShopList>());
}

// The same merchant's next message updates what changed and nothing else;
// another merchant's replaces the dialog.
TEST_F(ShopWindowTest, ARefreshChangesOnlyWhatChanged) {
    // The Sell tab and a search text are set first because both differ from a new dialog's
    // defaults. If a refresh rebuilt the dialog, the tab and the text would fall back and show it.
    t.receive(tobin());
    t.click(t.tab(ShopTab::Sell));
    t.click(t.only<ShopSearch>());
    t.type("r");
    t.frames(1);
    const Entity dialog = t.dialog();
    const std::vector<Entity> rows = t.rows();
    ASSERT_EQ(t.row_names(), (Strings{"short sword", "energy rune"}));

    // Counts the interface writes each frame, after the dialog's systems.
    auto writes = std::make_shared<int>(0);
    // The system outlives this statement and runs inside the app, so it shares the counter with
    // the test through a shared_ptr. Running in Last lets it see what the frame's earlier
    // schedules wrote.
    t.app.add_systems(engine::Last,
                      [writes](engine::Query<engine::Entity, engine::Or<engine::Changed<engine::text::Text>,
                                                                       engine::Changed<engine::ui::BackgroundColor>,
                                                                       engine::Changed<engine::ui::BorderColor>,
                                                                       engine::Changed<engine::ui::Slider>,
                                                                       engine::Changed<ShopWindow>>>
                                   changed) { *writes += static_cast<int>(changed.count()); });
    // These frames let the changes made by the clicks and the typing pass before the count
    // restarts at zero.
    t.frames(3);
    *writes = 0;
    t.frames(5);
    EXPECT_EQ(*writes, 0) << "an idle dialog writes nothing";

    m::Shop richer = tobin();
    richer.money = 99999;
    richer.offers[2].sell = 130;  // a price alone does not rebuild the rows
    t.receive(richer);
    // Comparing entities, not their contents, is what proves that nothing was rebuilt: a rebuilt
    // row would show the same text under a new entity.
    EXPECT_EQ(t.dialog(), dialog);
    EXPECT_EQ(t.rows(), rows) << "same rows";
    EXPECT_EQ(t.window()->tab, ShopTab::Sell);
    EXPECT_EQ(t.window()->search, "r");
    EXPECT_EQ(t.readout(ReadoutKind::Gold), "99,999");

    // Starts from `richer`, so the goods are the only difference from the message before.
    m::Shop sold = richer;
    sold.goods.pop_back();  // the sword went: its row is greyed, so rebuilt
    t.receive(sold);
    // The names stay the same while the entities differ: the rows were built again, with the
    // search still applied.
    EXPECT_NE(t.rows(), rows);
    EXPECT_EQ(t.row_names(), (Strings{"short sword", "energy rune"}));

    // Only the merchant's name differs from the first message, so the name alone decides between a
    // refresh and a new dialog, which starts on the Buy tab with an empty search.
    m::Shop other = tobin();
    other.npc_name = "Tobias";
    t.receive(other);
    EXPECT_NE(t.dialog(), dialog) << "another merchant, another dialog";
    EXPECT_EQ(t.window()->npc_name, "Tobias");
    EXPECT_EQ(t.window()->tab, ShopTab::Buy);
    EXPECT_EQ(t.window()->search, "");
    // The old dialog must be gone, not merely covered by the new one.
    EXPECT_EQ(t.all<ShopWindow>().size(), 1u);
}

TEST_F(ShopWindowTest, TheServerClosesSilentlyTheCloseButtonTellsItOnce) {
    t.receive(tobin());
    // The server already knows that the trade is over, so no CloseShop goes back to it.
    t.close_from_server();
    EXPECT_TRUE(t.all<ShopWindow>().empty());
    EXPECT_TRUE(t.messages().empty());
    EXPECT_FALSE(t.world().resource<ShopState>()->shop);

    t.receive(tobin());
    t.click(t.close_button());
    t.frames(1);
    EXPECT_TRUE(t.all<ShopWindow>().empty());
    // Reading the messages does not use them up: the same one is read again below, and the last
    // check relies on it still being there.
    ASSERT_EQ(t.messages().size(), 1u);
    EXPECT_TRUE(as<m::CloseShop>(t.messages()[0]));
    EXPECT_FALSE(t.world().resource<ShopState>()->shop);

    // A server close can arrive after the player has closed the dialog. The count stays at 1, the
    // CloseShop sent above, so the late event finds nothing left to close.
    t.close_from_server();
    EXPECT_EQ(t.messages().size(), 1u) << "a later close from the server sends nothing";
}

TEST_F(ShopWindowTest, OffersOfItemsTheCatalogueLacksAreShownAndTraded) {
    m::Shop odd = tobin();
    // Item 999 has no catalogue entry and takes its name from its id. The apple carries a subtype
    // it has no use for, which shows in the name, "apple of mud", but must not be taken for a
    // count by the icon.
    odd.offers = {offer(999, 0, 0, 5, 0), offer(kApple, 7, 0, 2, 0)};
    t.receive(odd);
    EXPECT_EQ(t.row_names(), (Strings{"item 999", "apple of mud"}));
    const auto icon_of = [&](Entity row) { return (*t.world().get<engine::Children>(row))[0]; };
    EXPECT_FALSE(t.world().get<items::ui_item::UiItem>(icon_of(t.rows()[0]))) << "an empty icon";
    // The slot keeps its width of 32 without a picture, so the row's text stays in line with the
    // others.
    EXPECT_EQ(t.world().get<engine::ui::Node>(icon_of(t.rows()[0]))->width, engine::ui::Val::px(32));
    const auto* apple = t.world().get<items::ui_item::UiItem>(icon_of(t.rows()[1]));
    ASSERT_TRUE(apple);
    EXPECT_EQ(apple->item->data, 1) << "one apple, whatever the subtype";

    t.click(t.rows()[0]);
    t.click(t.ok_button());
    const auto sent = t.messages();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(as<m::ShopBuy>(sent[0]));
    EXPECT_EQ(as<m::ShopBuy>(sent[0])->item_id, m::ItemId{999});
}

// A catalogue entry whose sprite the sprite catalogue lacks is drawn as no
// icon, with one error line, and stays on sale.
TEST_F(ShopWindowTest, AnItemWithoutASpriteShowsNoIconAndStaysTradable) {
    constexpr std::uint16_t kLamp = 777;
    // Works on a copy of the table and then replaces the whole resource, so the new entry must be
    // in place before the shop arrives and its rows are built.
    auto table = t.world().resource<core::items::ItemConfigs>()->table();
    auto lamp = std::make_shared<core::items::ItemConfig>();
    lamp->id = kLamp;
    lamp->name = "lamp";
    table[kLamp] = lamp;
    t.world().insert_resource(core::items::ItemConfigs(std::move(table)));
    // A precondition of the test: if the lamp had a sprite, the checks below would examine an
    // ordinary item.
    ASSERT_FALSE(t.world().resource<core::sprite::Appearances>()->items.contains(kLamp));

    m::Shop shop = tobin();
    shop.offers = {offer(kLamp, 0, 0, 5, 0), offer(kApple, 0, 0, 3, 0)};
    // The capture has to begin before the shop is received, since the error is logged while the
    // dialog is being filled.
    support::protocol::LogCapture log;
    t.receive(shop);
    EXPECT_EQ(t.row_names(), (Strings{"lamp", "apple"}));
    const Entity icon = (*t.world().get<engine::Children>(t.rows()[0]))[0];
    EXPECT_FALSE(t.world().get<items::ui_item::UiItem>(icon));
    EXPECT_EQ(t.world().get<engine::ui::Node>(icon)->width, engine::ui::Val::px(32));
    const auto lines = log.lines();
    // Exactly one line may be an error naming 777: none would hide the gap in the data, and more
    // would mean the same failure is reported again and again.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("error") && l.find("777") != l.npos; }),
              1)
        << testing::PrintToString(lines);

    t.click(t.rows()[0]);
    t.click(t.ok_button());
    ASSERT_EQ(t.messages().size(), 1u);
    ASSERT_TRUE(as<m::ShopBuy>(t.messages()[0]));
    EXPECT_EQ(as<m::ShopBuy>(t.messages()[0])->item_id, m::ItemId{kLamp});
}

TEST_F(ShopWindowTest, LeavingTheGameEndsTheTrade) {
    t.receive(tobin());
    t.go_to(core::GameState::LoginScreen);
    t.frames(1);
    EXPECT_TRUE(t.all<ShopWindow>().empty());
    EXPECT_FALSE(t.world().resource<ShopState>()->shop);
    t.go_to(core::GameState::InGame);
    // The dialog is driven by the stored shop, so if that survived the logout, these frames would
    // open the old trade again.
    t.frames(2);
    EXPECT_TRUE(t.all<ShopWindow>().empty()) << "no shop in the next session";
}

}  // namespace
}  // namespace game_ui_test
