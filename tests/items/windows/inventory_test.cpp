// The inventory window: built in the right dock on entering the game with
// what the player wears, kept in step with PlayerInventory slot by slot, the
// capacity read-out, and the slots' hover as the pointer passes over them.
#include "tests/items/windows/windows_app.hpp"

#include <gtest/gtest.h>

namespace items_test {
namespace {

using items::inventory::InventorySlotUi;
using msg::InventorySlot;

TEST(InventoryCapacity, WholeUnitsTruncated) {
    const struct {
        std::uint32_t hundredths;
        const char* shown;
    } cases[] = {{12345, "123"}, {99, "0"}, {0, "0"}, {100, "1"}, {4294967295u, "42949672"}};
    for (const auto& c : cases) EXPECT_EQ(items::inventory::capacity_text(c.hundredths), c.shown) << c.hundredths;
}

TEST(InventoryWindow, BuiltInTheRightDockWithWornItemsAndPlaceholders) {
    core::items::ItemConfigs configs = core::items::load_items_file(kSource);
    player::components::PlayerInventory worn{{}, 12345};
    worn.slots[InventorySlot::RightHand] = std::make_shared<const TileItem>(TileItem{configs.get(kSword), 1});
    worn.slots[InventorySlot::Backpack] = std::make_shared<const TileItem>(TileItem{configs.get(kBackpack), 1});
    worn.slots[InventorySlot::BothHands] = std::make_shared<const TileItem>(TileItem{configs.get(kSword), 1});
    WindowsApp app(worn);

    // One window, first in the right panel's dock, 180 × 170.
    const auto slots = app.all_with<InventorySlotUi>();
    ASSERT_EQ(slots.size(), 10u) << "ten slots; BothHands has none";
    const Entity content = app.world().get<engine::Parent>(app.world().get<engine::Parent>(slots[0])->get())->get();
    const Entity window = app.world().get<engine::Parent>(content)->get();
    ASSERT_TRUE(app.world().get<game_ui::window::UIWindow>(window));
    EXPECT_EQ(app.world().get<game_ui::window::UiWindowRef>(content)->window,
              app.world().get<game_ui::window::UIWindow>(window)->id);
    const Entity dock = app.world().get<engine::Parent>(window)->get();
    EXPECT_TRUE(app.world().get<game_ui::window::RightPanelDock>(dock));
    const auto box = app.box_of(window);
    EXPECT_FLOAT_EQ(box.width, 180);
    EXPECT_FLOAT_EQ(box.height, 170);

    // Columns left to right, slots top to bottom.
    const auto place = [&](InventorySlot s) { return app.center_of(app.inventory_slot(s)); };
    EXPECT_LT(place(InventorySlot::Amulet).x, place(InventorySlot::Head).x);
    EXPECT_LT(place(InventorySlot::Head).x, place(InventorySlot::Backpack).x);
    EXPECT_LT(place(InventorySlot::Amulet).y, place(InventorySlot::LeftHand).y);
    EXPECT_LT(place(InventorySlot::LeftHand).y, place(InventorySlot::Ring).y);
    EXPECT_LT(place(InventorySlot::Head).y, place(InventorySlot::Feet).y);
    EXPECT_LT(place(InventorySlot::Backpack).y, place(InventorySlot::Trinket).y);
    EXPECT_FLOAT_EQ(app.box_of(app.inventory_slot(InventorySlot::Head)).width, 36);

    // Worn items on the dark tiled background; the rest show placeholders,
    // the Trinket the dark background.
    for (const Entity slot : slots) {
        const InventorySlot s = app.world().get<InventorySlotUi>(slot)->slot;
        const auto kids = app.children_of(slot);
        if (s == InventorySlot::RightHand || s == InventorySlot::Backpack) {
            ASSERT_EQ(kids.size(), 2u);
            const auto& back = *app.world().get<engine::ui::ImageNode>(kids[0]);
            EXPECT_EQ(back.image.id(), app.assets().background_dark.id());
            EXPECT_EQ(back.mode, engine::ui::ImageScaleMode::Tiled);
            EXPECT_EQ(app.world().get<engine::ui::Node>(kids[0])->position_type,
                      engine::ui::PositionType::Absolute);
            EXPECT_EQ(app.shown_id(slot), s == InventorySlot::RightHand ? kSword : kBackpack);
            continue;
        }
        ASSERT_EQ(kids.size(), 1u);
        EXPECT_EQ(app.world().get<engine::ui::ImageNode>(kids[0])->image.id(),
                  items::inventory::placeholder_image(app.assets(), s).id());
    }
    EXPECT_EQ(items::inventory::placeholder_image(app.assets(), InventorySlot::Trinket).id(),
              app.assets().background_dark.id());

    // The read-outs: "Cap:" 123 and "Soul:" 0.
    const Entity cap = app.the<items::inventory::CapDisplay>();
    EXPECT_EQ(app.texts_under(cap), (std::vector<std::string>{"Cap:", "123"}));
    const auto left_column = app.children_of(app.children_of(content)[0]);
    EXPECT_EQ(app.texts_under(left_column.back()), (std::vector<std::string>{"Soul:", "0"}));
}

TEST(InventoryWindow, SlotsFollowTheInventoryAndUnchangedIconsStay) {
    WindowsApp app;
    const Entity hand = app.inventory_slot(InventorySlot::RightHand);
    const Entity feet = app.inventory_slot(InventorySlot::Feet);
    EXPECT_EQ(app.shown_id(hand), 0);

    app.inventory().slots[InventorySlot::RightHand] = app.item(kSword);
    app.inventory().slots[InventorySlot::Feet] = app.item(kCoins, 30);
    app.frames(2);
    const Entity sword = app.icon_under(hand);
    ASSERT_NE(sword, Entity::null());
    EXPECT_EQ(app.shown_id(feet), kCoins);
    EXPECT_EQ(app.texts_under(feet), std::vector<std::string>{"30"});

    // The same item sent again (another record, same id and data) leaves the
    // icon alone; another count rebuilds the slot.
    app.inventory().slots[InventorySlot::RightHand] = app.item(kSword);
    app.inventory().slots[InventorySlot::Feet] = app.item(kCoins, 31);
    app.frames(2);
    EXPECT_EQ(app.icon_under(hand), sword);
    EXPECT_EQ(app.texts_under(feet), std::vector<std::string>{"31"});

    // Taken off: the placeholder again; put back: a new icon.
    app.inventory().slots.erase(InventorySlot::RightHand);
    app.frames(2);
    ASSERT_EQ(app.children_of(hand).size(), 1u);
    EXPECT_EQ(app.shown_id(hand), 0);
    EXPECT_EQ(app.world().get<engine::ui::ImageNode>(app.children_of(hand)[0])->image.id(),
              app.assets().empty_slots.weapon_right.id());
    app.inventory().slots[InventorySlot::RightHand] = app.item(kSword);
    app.frames(2);
    EXPECT_EQ(app.shown_id(hand), kSword);
    EXPECT_EQ(app.children_of(hand).size(), 2u);

    // Capacity follows.
    app.inventory().capacity = 99;
    app.frames(1);
    EXPECT_EQ(app.texts_under(app.the<items::inventory::CapDisplay>()), (std::vector<std::string>{"Cap:", "0"}));
}

TEST(InventoryWindow, NoWindowBeforeThePlayerIsDescribed) {
    WindowsApp app(std::nullopt);
    EXPECT_TRUE(app.all_with<InventorySlotUi>().empty());
}

// The pointer over a slot tells the hover state; during a drag that has
// moved, the slot is outlined as a drop target, and leaving takes it away.
TEST(InventoryWindow, HoveringASlotRecordsItAndOutlinesItDuringADrag) {
    WindowsApp app;
    const Entity ring = app.inventory_slot(InventorySlot::Ring);
    const Entity legs = app.inventory_slot(InventorySlot::Legs);
    app.move_to(app.center_of(ring));
    EXPECT_EQ(app.world().resource<MouseHoverState>()->inventory_slot, InventorySlot::Ring);
    EXPECT_FALSE(app.world().get<engine::ui::Outline>(ring));

    app.move_to({5, 5});
    EXPECT_EQ(app.world().resource<MouseHoverState>()->inventory_slot, std::nullopt);

    app.mode().state = player::interaction::mode::Dragging{true, app.item(kSword), player::interaction::intent::ById{}};
    app.move_to(app.center_of(legs));
    EXPECT_EQ(app.world().resource<MouseHoverState>()->inventory_slot, InventorySlot::Legs);
    const auto* outline = app.world().get<engine::ui::Outline>(legs);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->width, 1);
    EXPECT_EQ(outline->color, items::inventory::kDropOutline);
    app.move_to({5, 5});
    EXPECT_FALSE(app.world().get<engine::ui::Outline>(legs));
    EXPECT_EQ(app.world().resource<MouseHoverState>()->inventory_slot, std::nullopt);
}

}  // namespace
}  // namespace items_test
