// The item windows drawn offscreen, for a look: the inventory and an open
// container in the right dock, the split dialog over them, and the drag
// ghost over the game view. The pictures go to VELMORAN_SHOTS_DIR (else the
// temporary folder).
#include "tests/items/windows/windows_app.hpp"

#include "tests/engine/support/offscreen.hpp"

#include <gtest/gtest.h>

namespace items_test {
namespace {

msg::ItemEntry entry(std::uint16_t id, std::uint8_t data = 1) { return {msg::ItemId{id}, data}; }

// How many pixels of a box differ between two pictures.
int changed_pixels(const engine::render::CapturedImage& a, const engine::render::CapturedImage& b,
                   game_ui_test::UiDriver::Box box) {
    int n = 0;
    for (int y = static_cast<int>(box.top); y < static_cast<int>(box.top + box.height); ++y)
        for (int x = static_cast<int>(box.left); x < static_cast<int>(box.left + box.width); ++x)
            n += engine::test::pixel_at(a, x, y) != engine::test::pixel_at(b, x, y);
    return n;
}

TEST(ItemWindowsDrawn, InventoryContainerSplitDialogAndGhost) {
    core::items::ItemConfigs configs = core::items::load_items_file(kSource);
    const auto worn = [&](std::uint16_t id, std::uint8_t data = 1) {
        return std::make_shared<const TileItem>(TileItem{configs.get(id), data});
    };
    player::components::PlayerInventory inventory{{}, 40050};
    inventory.slots[msg::InventorySlot::RightHand] = worn(kSword);
    inventory.slots[msg::InventorySlot::Backpack] = worn(kBackpack);
    inventory.slots[msg::InventorySlot::LeftHand] = worn(kFlask, 1);
    WindowsApp app(inventory, engine::window::WindowMode::Offscreen);
    if (!engine::test::has_renderer(app.app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");
    app.paint_game_view();

    app.server(WindowsApp::open(7, 8, "Backpack", {entry(kCoins, 87), entry(kApple, 3), entry(kRune), entry(kFlask, 5)}));
    app.server(WindowsApp::open(12, 4, "Bag", {entry(kSword)}, true));
    const auto slots = app.children_of(app.container_root(7));
    app.move_to(app.center_of(slots[1]));  // a hovered slot's outline
    app.move_to(app.center_of(slots[2]));
    const auto windows = app.screenshot("inventory_and_container.png");

    app.server(items::events::OpenSplitDialog{player::interaction::intent::InContainer{msg::ContainerId{7}, 0},
                                              player::interaction::intent::InInventory{msg::InventorySlot::Feet},
                                              app.item(kCoins, 87)});
    const auto dialog = app.screenshot("split_dialog.png");
    EXPECT_GT(changed_pixels(windows, dialog, app.box_of(app.the<items::split_dialog::SplitDialog>())), 1000);
    // The slider's thumb is a flat grey bar, edges included: no bevel.
    const auto thumb = app.box_of(app.children_of(app.the<items::split_dialog::SplitSlider>()).at(0));
    int off_grey = 0;
    for (int y = static_cast<int>(thumb.top); y < static_cast<int>(thumb.top + thumb.height); ++y)
        for (int x = static_cast<int>(thumb.left); x < static_cast<int>(thumb.left + thumb.width); ++x)
            off_grey += engine::test::pixel_at(dialog, x, y) != engine::test::Rgba{87, 87, 87, 255};
    EXPECT_EQ(off_grey, 0) << "thumb at " << thumb.left << ", " << thumb.top;
    app.click(app.labelled("Cancel"));

    const engine::Vec2 over_map{420, 300};
    app.move_to(over_map);
    app.hover().screen_position = {over_map.x, over_map.y};
    const auto before = app.screenshot("before_ghost.png");
    app.server(items::events::ItemDragStarted{player::interaction::intent::InContainer{msg::ContainerId{7}, 0},
                                              app.item(kCoins, 87)});
    const auto ghost = app.screenshot("drag_ghost.png");
    EXPECT_GT(changed_pixels(before, ghost, {over_map.x, over_map.y, 32, 32}), 100);
}

}  // namespace
}  // namespace items_test
