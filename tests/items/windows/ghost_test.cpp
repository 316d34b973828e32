// The drag ghost: shown when an item drag starts, following the pointer,
// gone when the drag ends; a drag from the map hides the dragged sprite on
// its tile for as long as the ghost is shown.
#include "tests/items/windows/windows_app.hpp"

#include "engine/hierarchy/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

#include <gtest/gtest.h>

namespace items_test {
namespace {

using items::events::ItemDragEnded;
using items::events::ItemDragStarted;
using items::ui_item::UiItemDragging;
using player::interaction::intent::InInventory;
using player::interaction::intent::OnTile;

class DragGhostTest : public testing::Test {
protected:
    DragGhostTest() {
        // A tile with three sprites, as the map's item rebuild leaves it.
        root = app.world().spawn(engine::Transform{});
        for (int i = 0; i < 3; ++i) {
            const Entity sprite = app.world().spawn(engine::Transform{}, engine::Visibility::Inherited);
            engine::add_child(app.world(), root, sprite);
            sprites.push_back(sprite);
        }
        app.world().resource_mut<items::instancing::ItemState>()->edit().roots[tile] = root;
    }
    engine::Visibility visibility(Entity e) { return *app.world().get<engine::Visibility>(e); }
    std::vector<Entity> ghosts() { return app.all_with<UiItemDragging>(); }
    void pointer_at(engine::Vec2 p) {
        app.hover().screen_position = {p.x, p.y};
        app.frames(1);
    }

    WindowsApp app;
    const map::position::Position tile{100, 100, 7};
    Entity root = Entity::null();
    std::vector<Entity> sprites;
};

TEST_F(DragGhostTest, FollowsThePointerAndHidesTheMapSpriteUntilTheEnd) {
    pointer_at({400, 300});
    app.server(ItemDragStarted{OnTile{tile, 1}, app.item(kApple, 7)});
    ASSERT_EQ(ghosts().size(), 1u);
    const Entity ghost = ghosts()[0];
    EXPECT_FALSE(app.world().get<engine::Parent>(ghost)) << "a root of the interface";
    EXPECT_EQ(app.world().get<engine::ui::ZIndex>(ghost)->value, 100);
    EXPECT_EQ(*app.world().get<engine::ui::Pickable>(ghost), engine::ui::Pickable::ignore());
    EXPECT_EQ(app.world().get<items::ui_item::UiItem>(ghost)->item->config->id, kApple);
    EXPECT_EQ(app.texts_under(ghost), std::vector<std::string>{"7"});
    EXPECT_EQ(app.world().get<engine::ui::UiTransform>(ghost)->translation, (engine::Vec2{400, 300}));
    EXPECT_EQ(visibility(sprites[1]), engine::Visibility::Hidden);
    EXPECT_EQ(visibility(sprites[0]), engine::Visibility::Inherited);

    pointer_at({420, 310});
    EXPECT_EQ(app.world().get<engine::ui::UiTransform>(ghost)->translation, (engine::Vec2{420, 310}));
    // Laid out at the window's corner, so its top-left corner is on the pointer.
    const auto box = app.box_of(ghost);
    EXPECT_NEAR(box.left, 420, 0.5f);
    EXPECT_NEAR(box.top, 310, 0.5f);

    app.server(ItemDragEnded{});
    EXPECT_TRUE(ghosts().empty());
    EXPECT_EQ(visibility(sprites[1]), engine::Visibility::Inherited);
}

TEST_F(DragGhostTest, ASecondStartReplacesTheGhostAndAnEndWithoutOneDoesNothing) {
    app.server(ItemDragEnded{});
    app.server(ItemDragStarted{InInventory{msg::InventorySlot::RightHand}, app.item(kSword)});
    app.server(ItemDragStarted{InInventory{msg::InventorySlot::Backpack}, app.item(kBackpack)});
    ASSERT_EQ(ghosts().size(), 1u);
    EXPECT_EQ(app.world().get<items::ui_item::UiItem>(ghosts()[0])->item->config->id, kBackpack);
    for (const Entity s : sprites) EXPECT_EQ(visibility(s), engine::Visibility::Inherited);
    app.server(ItemDragEnded{});
    EXPECT_TRUE(ghosts().empty());
}

// The tile was rebuilt while the drag went on: the sprite at the index is
// gone, and the ghost still goes at the end.
TEST_F(DragGhostTest, TheGhostGoesEvenWhenTheTileWasRebuilt) {
    app.server(ItemDragStarted{OnTile{tile, 2}, app.item(kSword)});
    app.world().despawn(root);
    app.world().resource_mut<items::instancing::ItemState>()->edit().roots.erase(tile);
    app.server(ItemDragEnded{});
    EXPECT_TRUE(ghosts().empty());
    // A start on a tile the map no longer holds shows the ghost all the same.
    app.server(ItemDragStarted{OnTile{tile, 0}, app.item(kSword)});
    EXPECT_EQ(ghosts().size(), 1u);
}

}  // namespace
}  // namespace items_test
