// The shop's arithmetic: which offers a tab lists and how many of each can
// be traded, offer names, the search, the slider's range and value, the
// amount "Ok" sends, the list's wheel scrolling and the trade state built
// from the server's message.
#include "src/game_ui/shop/state.hpp"
#include "src/game_ui/shop/window.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using core::items::ItemConfig;
using core::items::ItemConfigs;
using game_ui::shop::state::OpenShop;
using game_ui::shop::state::ShopOffer;
using game_ui::shop::window::collect_visible_offers;
using game_ui::shop::window::ShopTab;
using game_ui::shop::window::VisibleOffer;
namespace m = network::messages;

// Feeds hand-made shops, sliders and wheel events to the shop's free functions and compares the
// results, with no app or world running. A small catalogue shared by the tests supplies item
// names, and offer() builds the entries of an OpenShop, which collect_visible_offers filters by
// tab and search, names and caps. Tests with many inputs walk a table of cases and name the
// failing row. The last test builds an OpenShop from a network message instead of by hand.
std::shared_ptr<const ItemConfig> item(std::uint16_t id, std::optional<std::string> name,
                                       std::vector<core::items::ItemFlag> flags = {}) {
    auto c = std::make_shared<ItemConfig>();
    c->id = id;
    c->name = std::move(name);
    c->flags = std::move(flags);
    return c;
}

// 260 has no name and 270 has accented letters for the search. 999 is absent, so the name test can
// use it as an unknown id.
const ItemConfigs kItems({
    {210, item(210, "vial", {core::items::ItemFlag::LiquidContainer})},
    {240, item(240, "apple")},
    {250, item(250, "short sword")},
    {260, item(260, std::nullopt)},
    {270, item(270, "épée")},
});

// The weight comes before the two prices. A price of 0 keeps the offer off that tab.
ShopOffer offer(std::uint16_t id, std::uint8_t subtype, std::uint32_t weight, std::uint32_t buy, std::uint32_t sell) {
    return {m::ItemId{id}, subtype, weight, buy, sell};
}

std::vector<std::string> names(const std::vector<VisibleOffer>& offers) {
    std::vector<std::string> out;
    for (const auto& o : offers) out.push_back(o.name);
    return out;
}

TEST(ShopOffers, NamesComeFromTheCatalogueWithTheFluidAfterThem) {
    struct Case {
        std::uint16_t id;
        std::uint8_t subtype;
        const char* name;
    };
    // The subtype picks the fluid: 1 is water, 20 is chocolate. 0 adds nothing, and 21 has no
    // fluid name, so the plain name remains. The suffix does not depend on the item being a
    // container, hence "apple of mud", and it also follows the "item 999" fallback.
    const Case cases[] = {
        {240, 0, "apple"},          {210, 1, "vial of water"},       {210, 20, "vial of chocolate"},
        {210, 11, "vial of lifefluid"}, {210, 21, "vial"},           {240, 7, "apple of mud"},
        {999, 0, "item 999"},       {260, 0, "item 260"},            {999, 2, "item 999 of manafluid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game_ui::shop::window::offer_name(&kItems, c.id, c.subtype), c.name) << c.id << "/" << int(c.subtype);
    EXPECT_EQ(game_ui::shop::window::offer_name(nullptr, 240, 0), "item 240") << "without a catalogue";
}

// Each tab lists the offers priced on it, in the order received; an offer
// with neither price is on neither.
TEST(ShopOffers, ATabListsWhatIsPricedOnIt) {
    // The third offer has no price and shows nowhere. The last two have both prices and show on
    // both tabs, and the two apple offers stay separate rows.
    OpenShop shop{"Tobin", 100, {offer(240, 0, 10, 3, 0), offer(250, 0, 10, 0, 40), offer(210, 1, 10, 0, 0),
                                 offer(240, 0, 10, 5, 1), offer(210, 2, 10, 7, 2)}, {}};
    EXPECT_EQ(names(collect_visible_offers(shop, ShopTab::Buy, "", &kItems, 1000)),
              (std::vector<std::string>{"apple", "apple", "vial of manafluid"}));
    EXPECT_EQ(names(collect_visible_offers(shop, ShopTab::Sell, "", &kItems, 1000)),
              (std::vector<std::string>{"short sword", "apple", "vial of manafluid"}));
    const auto sell = collect_visible_offers(shop, ShopTab::Sell, "", &kItems, 1000);
    EXPECT_EQ(sell[0].price, 40u) << "the price of the tab";
    EXPECT_EQ(sell[1].price, 1u);
}

TEST(ShopOffers, MostThatCanBeTraded) {
    struct Case {
        const char* name;
        ShopTab tab;
        std::uint64_t money;
        std::uint32_t price, weight, capacity;
        // Empty leaves the item out of goods altogether, which must count as holding none.
        std::optional<std::uint16_t> held;
        std::uint16_t most;
    };
    // Buying takes the smallest of money / price, capacity / weight and 100, rounded down: 1000 /
    // 30 is 33 and 1000 / 250 is 4, so 4. A weight of 0 lifts the capacity limit instead of
    // dividing by zero. Money needs 64 bits: 3 × 2^32 over 2^31 is 6, while its low 32 bits alone
    // are 0. Selling depends on the held count and 100, not on money or capacity.
    const Case cases[] = {
        {"capacity limits", ShopTab::Buy, 1000, 30, 250, 1000, {}, 4},
        {"weightless: money alone", ShopTab::Buy, 1000, 30, 0, 1000, {}, 33},
        {"never more than 100", ShopTab::Buy, 10000, 1, 0, 0, {}, 100},
        {"no capacity, no purchase", ShopTab::Buy, 1000, 1, 1, 0, {}, 0},
        {"too poor", ShopTab::Buy, 29, 30, 0, 1000, {}, 0},
        {"heavier than the capacity", ShopTab::Buy, 1000, 1, 2000, 1999, {}, 0},
        {"money past 32 bits", ShopTab::Buy, std::uint64_t{1} << 40, 1u << 31, 0, 0, {}, 100},
        {"money past 32 bits, few", ShopTab::Buy, std::uint64_t{3} << 32, 1u << 31, 0, 0, {}, 6},
        {"sell what is held", ShopTab::Sell, 0, 5, 100, 0, 7, 7},
        {"sell nothing held", ShopTab::Sell, 1000, 5, 0, 1000, {}, 0},
        {"sell at most 100", ShopTab::Sell, 0, 5, 0, 0, 250, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same price on both sides lets one offer serve the cases of either tab.
        OpenShop shop{"Tobin", c.money, {offer(240, 0, c.weight, c.price, c.price)}, {}};
        if (c.held) shop.goods[{240, 0}] = *c.held;
        shop.goods[{240, 1}] = 50;  // another subtype counts for nothing
        const auto offers = collect_visible_offers(shop, c.tab, "", &kItems, c.capacity);
        // An offer that cannot be traded is still listed, with a maximum of 0. The assertion also
        // guards the index below.
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_EQ(offers[0].max_amount, c.most);
    }
}

TEST(ShopOffers, SearchIgnoresCaseAndSurroundingSpace) {
    OpenShop shop{"Tobin", 100, {offer(210, 1, 10, 7, 0), offer(240, 0, 10, 3, 0), offer(270, 0, 10, 9, 0)}, {}};
    struct Case {
        const char* search;
        std::vector<std::string> found;
    };
    // Outer spaces, tabs and newlines are trimmed, and what is left must occur somewhere in the
    // full name, fluid included. Inner spaces count, so the doubled one in "vial  of" finds
    // nothing. Case folding reaches beyond ASCII: "ÉPÉE" finds "épée".
    const Case cases[] = {
        {"", {"vial of water", "apple", "épée"}},
        {"   ", {"vial of water", "apple", "épée"}},
        {"  VIAL  ", {"vial of water"}},
        {"\tWater\n", {"vial of water"}},
        {"PL", {"apple"}},
        {"ÉPÉE", {"épée"}},
        {"of", {"vial of water"}},
        {"vial of water and more", {}},
        {"vial  of", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(collect_visible_offers(shop, ShopTab::Buy, c.search, &kItems, 1000)), c.found)
            << "\"" << c.search << "\"";
}

TEST(ShopAmount, TheSliderStartsAfreshForANewSelectionAndKeepsItsValueOtherwise) {
    using game_ui::shop::window::slider_setting;
    using game_ui::shop::window::SliderSetting;
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<std::uint16_t> most;
        bool fresh;
        ShopTab tab;
        float current;
        SliderSetting want;
    };
    // The wanted pair is the slider's end, then its value. A kept value is held between 1 and the
    // maximum: 20 with a maximum of 10 becomes 10, and 0 becomes 1. The end does not drop below 1,
    // so a maximum of 0 or none gives {1, 1}.
    const Case cases[] = {
        {"new purchase starts at one", 33, true, ShopTab::Buy, 20, {33, 1}},
        {"new sale starts at everything", 7, true, ShopTab::Sell, 1, {7, 7}},
        {"nothing selected", {}, true, ShopTab::Sell, 5, {1, 1}},
        {"kept value", 33, false, ShopTab::Buy, 12, {33, 12}},
        {"kept value above a shrunk maximum", 10, false, ShopTab::Buy, 20, {10, 10}},
        {"kept value below one", 10, false, ShopTab::Sell, 0, {10, 1}},
        {"a maximum of 0 still gives a range", 0, true, ShopTab::Sell, 1, {1, 1}},
        {"a value that is not a number", 10, false, ShopTab::Buy, kNaN, {10, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(slider_setting(c.most, c.fresh, c.tab, c.current), c.want);
    }
}

TEST(ShopAmount, OkSendsTheRoundedValueWithinTheRange) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float end, value;
        int amount;
    };
    // The value is rounded to the nearest whole number, then held between 1 and the end, which
    // itself counts as 255 at most. 70000 must give 255, not the 112 left by cutting it to eight
    // bits. A value that is not a number gives the end here, whereas slider_setting gives 1. An
    // end that is below 1 or not a number gives 1.
    const Case cases[] = {
        {100, 37, 37}, {100, 37.4f, 37}, {100, 37.5f, 38}, {100, 100, 100}, {100, 0, 1},  {100, -5, 1},
        {100, 150, 100}, {300, 300, 255}, {70000, 70000, 255}, {100, kNaN, 100},        {100, kInf, 100},
        {kNaN, 5, 1},  {0, 5, 1},        {-3, 5, 1},          {1, 1, 1},
    };
    for (const Case& c : cases) {
        engine::ui::Slider slider;
        slider.start = 1;
        slider.end = c.end;
        slider.value = c.value;
        EXPECT_EQ(game_ui::shop::window::ok_amount(slider), c.amount) << "end " << c.end << ", value " << c.value;
    }
}

TEST(ShopList, AWheelLineScrolls36PixelsAndPixelsAsTheyCome) {
    using engine::platform::WheelUnit;
    struct Case {
        float position;
        WheelUnit unit;
        float amount, content, visible, want;
    };
    // The amount is subtracted, times 36 for lines, and the result held between 0 and content -
    // visible, here 360 - 108 = 252. From 240, two lines down would reach 312 and stop at 252. The
    // old position is held to that range before the step too: 500 becomes 252, then 216. Content
    // shorter than the view leaves a range of 0.
    const Case cases[] = {
        {0, WheelUnit::Line, -1, 360, 108, 36},     // towards the user: further down the list
        {100, WheelUnit::Line, 1, 360, 108, 64},    // away from the user: back up
        {0, WheelUnit::Pixel, -36, 360, 108, 36},   // a touchpad's pixels, not lines of them
        {100, WheelUnit::Pixel, 5, 360, 108, 95},
        {20, WheelUnit::Line, 1, 360, 108, 0},      // not above the top
        {20, WheelUnit::Pixel, 21, 360, 108, 0},
        {240, WheelUnit::Line, -2, 360, 108, 252},  // not below the end
        {240, WheelUnit::Pixel, -13, 360, 108, 252},
        {0, WheelUnit::Line, -3, 72, 108, 0},       // nothing to scroll
        {500, WheelUnit::Line, 1, 360, 108, 216},   // asked past the end of a list that shrank
    };
    for (const Case& c : cases)
        EXPECT_EQ(game_ui::shop::window::scrolled(c.position, {c.unit, {0, c.amount}}, c.content, c.visible), c.want)
            << c.position << " by " << c.amount << (c.unit == WheelUnit::Line ? " lines" : " px");
}

TEST(ShopState, GoodsListedTwiceKeepTheLaterCount) {
    m::Shop message;
    message.npc_name = "Tobin";
    message.money = 1234;
    message.offers = {offer(240, 0, 10, 3, 1), offer(240, 0, 10, 3, 1)};
    // Goods are keyed by item id and subtype together. {5, 0} comes twice, and the later 7
    // replaces the 3 rather than adding to it, so three lines leave two entries.
    message.goods = {{m::ItemId{5}, 0, 3}, {m::ItemId{6}, 1, 2}, {m::ItemId{5}, 0, 7}};
    const OpenShop shop = game_ui::shop::state::open_shop_from(message);
    EXPECT_EQ(shop.npc_name, "Tobin");
    EXPECT_EQ(shop.money, 1234u);
    EXPECT_EQ(shop.offers.size(), 2u) << "duplicates kept";
    EXPECT_EQ(shop.goods.size(), 2u);
    EXPECT_EQ((shop.goods.at({5, 0})), 7);
    EXPECT_EQ((shop.goods.at({6, 1})), 2);
}

}  // namespace
