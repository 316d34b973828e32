// The player's hands in the local world, played by the whole client with the
// pointer and keys through the window layer: looking at a tile through the
// thing menu, dragging gold coins from the grass into the backpack, and
// using a rune on a creature after picking it in targeting mode. What counts
// is what the server received.
#include "tests/game_ui/local_world/client_app.hpp"

#include "src/camera/cameras.hpp"
#include "src/game_ui/context_menu.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/items/container.hpp"
#include "src/items/inventory.hpp"
#include "src/items/ui_item.hpp"
#include "src/player/components.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/interaction/thing_menu.hpp"
#include "tests/support/temp_dir.hpp"

#include "engine/transform/transform.hpp"

#include <algorithm>

namespace game_ui_test {
namespace {

using map::position::Position;
namespace mode = player::interaction::mode;

const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";
constexpr std::uint16_t kGoldCoin = 200, kBackpack = 220, kRune = 230;

class InteractionPlayed : public testing::Test {
protected:
    // What the server received on the (one) connection, of kind T.
    template <class T>
    std::vector<T> received() {
        return game_ui_test::received<T>(world);
    }
    template <class T>
    bool server_got_a() {
        return client.update_until([&] { return !received<T>().empty(); }, std::chrono::seconds(10));
    }
    // The centre of `tile` on the screen, logical pixels, from where the game
    // viewport was laid out and where the game camera looks.
    engine::Vec2 screen_of(Position tile) {
        auto& w = client.world();
        for (auto [node, placed] : w.query<const engine::ui::ComputedNode&, const engine::ui::UiGlobalTransform&,
                                           engine::With<game_ui::game_overlay::GameViewport>>()) {
            for (const engine::GlobalTransform& camera :
                 w.query<const engine::GlobalTransform&, engine::With<camera::GameCamera>>()) {
                const float s = node.inverse_scale_factor;
                const float width = node.size.x * s, height = node.size.y * s;
                const float off = 224.0f - 32.0f * tile.z;
                const float wx = 32.0f * tile.x - off + 16, wy = off - 32.0f * tile.y - 16;
                const auto c = camera.translation();
                const float fx = (wx - c.x) / 480.0f + 0.5f;
                const float fy = 0.5f - (wy - c.y) / 352.0f;
                return {placed.center.x * s - width / 2 + fx * width, placed.center.y * s - height / 2 + fy * height};
            }
        }
        ADD_FAILURE() << "no game viewport or camera";
        return {};
    }
    Position player_position() {
        for (const Position& p : client.world().query<const Position&, engine::With<player::components::Player>>())
            return p;
        ADD_FAILURE() << "no player";
        return {};
    }
    // The node of the equipment slot, and of a container window's slot.
    engine::Entity equipment_slot(m::InventorySlot slot) {
        for (auto [e, s] : client.world().query<engine::Entity, const items::inventory::InventorySlotUi&>())
            if (s.slot == slot) return e;
        ADD_FAILURE() << "no equipment slot";
        return engine::Entity::null();
    }
    engine::Entity container_slot(std::size_t index) {
        for (auto [e, s] : client.world().query<engine::Entity, const items::container::ContainerSlot&>())
            if (s.index == index) return e;
        ADD_FAILURE() << "no container slot " << index;
        return engine::Entity::null();
    }
    const items::container::LootContainerUI* backpack() {
        for (const auto& c : client.world().query<const items::container::LootContainerUI&>()) return &c;
        return nullptr;
    }
    void hold(KeyCode key) {
        engine::window::inject_event(client.app, engine::platform::KeyPressed{key});
        client.frames(1);
    }
    void let_go(KeyCode key) {
        engine::window::inject_event(client.app, engine::platform::KeyReleased{key});
        client.frames(1);
    }
    // Opens the backpack with a right click on its equipment slot.
    void open_backpack() {
        client.click(equipment_slot(m::InventorySlot::Backpack), MouseButton::Right);
        ASSERT_TRUE(client.update_until([&] { return backpack() && !backpack()->items.empty(); }));
        ASSERT_EQ(received<m::UseItem>().back(), (m::UseItem{{0xFFFE, 3, 0}, m::ItemId{kBackpack}, 0}));
    }
    // Presses over `from`, moves in steps to `to`, and releases there;
    // `midway` runs while the pointer is over `to` with the button held.
    void drag(engine::Vec2 from, engine::Vec2 to, const std::function<void()>& midway = [] {}) {
        client.move_to(from);
        client.press();
        // A few pixels first, as a hand does: the drag starts over the item.
        client.move_to({from.x + 3, from.y + 2});
        for (int i = 1; i <= 4; ++i)
            client.move_to({from.x + (to.x - from.x) * i / 4.0f, from.y + (to.y - from.y) * i / 4.0f});
        client.frames(2);
        midway();
        client.release();
    }

    test_support::TempDir dir;
    local_world::LocalWorld world{{.folder = dir.path(), .assets = kAssets, .world = {.seed = 3, .wander = false}}};
    LocalWorldClient client{world};
};

TEST_F(InteractionPlayed, LookAtATileThroughTheThingMenu) {
    ASSERT_TRUE(client.enter_game());
    client.frames(3);
    const Position here = player_position();
    const Position east{static_cast<std::uint16_t>(here.x + 2), here.y, here.z};

    // Over the player's own creature the menu names it too; Escape closes it.
    hold(KeyCode::ControlLeft);
    client.click_at(screen_of(here), MouseButton::Right);
    let_go(KeyCode::ControlLeft);
    ASSERT_EQ(client.count_with<player::interaction::thing_menu::ThingMenu>(), 1u);
    client.screenshot("interaction_thing_menu_on_self.png");
    client.keys({KeyCode::Escape});
    EXPECT_EQ(client.count_with<player::interaction::thing_menu::ThingMenu>(), 0u);

    client.move_to(screen_of(east));
    hold(KeyCode::ControlLeft);
    client.click_at(screen_of(east), MouseButton::Right);
    let_go(KeyCode::ControlLeft);
    const auto* menu = [&]() -> const player::interaction::thing_menu::ThingMenu* {
        for (const auto& m : client.world().query<const player::interaction::thing_menu::ThingMenu&>()) return &m;
        return nullptr;
    }();
    ASSERT_TRUE(menu) << "Ctrl and a right click on the grass open the thing menu";
    EXPECT_EQ(menu->location, player::interaction::intent::ThingLocation(player::interaction::intent::OnTile{east, 0}));
    client.screenshot("interaction_thing_menu.png");

    engine::Entity look_row = engine::Entity::null();
    for (auto [e, row] : client.world().query<engine::Entity, const game_ui::context_menu::ContextMenuRow&>())
        if (row.index == 0) look_row = e;
    client.click(look_row);
    ASSERT_TRUE(server_got_a<m::Look>());
    EXPECT_EQ(received<m::Look>(), std::vector<m::Look>{m::Look{east}});
    EXPECT_EQ(client.count_with<game_ui::context_menu::ContextMenuRoot>(), 0u) << "the pick closes the menu";
    client.frames(5);
    client.screenshot("interaction_look_answered.png");
}

TEST_F(InteractionPlayed, DragGoldCoinsFromTheGrassIntoTheBackpack) {
    ASSERT_TRUE(client.enter_game());
    client.frames(3);
    open_backpack();
    const std::size_t held = backpack()->items.size();
    const Position coins = world.landmarks().coins;

    // The coins lie at the edge of the view; dropped on the flask in the
    // first row of the window, they go into the backpack. The drop walks
    // the player next to them first, then moves them.
    drag(screen_of(coins), client.center_of(container_slot(1)), [&] {
        EXPECT_EQ(client.count_with<items::ui_item::UiItemDragging>(), 1u) << "the ghost follows the pointer";
    });
    ASSERT_TRUE(server_got_a<m::MoveItem>());
    const m::MoveItem move = received<m::MoveItem>().at(0);
    EXPECT_EQ(move.from, coins);
    EXPECT_EQ(move.item_id, m::ItemId{kGoldCoin});
    EXPECT_EQ(move.amount, 25);
    EXPECT_EQ(move.to.x, 0xFFFF) << "into a container";
    EXPECT_EQ(move.to.z, 1) << "the slot dropped on";
    const Position at = player_position();
    EXPECT_LE(std::max(std::abs(at.x - coins.x), std::abs(at.y - coins.y)), 1) << "the player walked next to them";
    ASSERT_TRUE(client.update_until([&] { return backpack()->items.size() == held + 1; }));
    EXPECT_EQ(client.count_with<items::ui_item::UiItemDragging>(), 0u);
}

TEST_F(InteractionPlayed, TheDragGhostOverTheMap) {
    ASSERT_TRUE(client.enter_game());
    client.frames(3);
    open_backpack();
    // An apple from the backpack carried over the grass, held there.
    const Position here = player_position();
    const Position drop{static_cast<std::uint16_t>(here.x - 2), static_cast<std::uint16_t>(here.y - 1), here.z};
    drag(client.center_of(container_slot(2)), screen_of(drop), [&] {
        ASSERT_EQ(client.count_with<items::ui_item::UiItemDragging>(), 1u);
        client.screenshot("interaction_drag_ghost_over_map.png");
    });
    ASSERT_TRUE(server_got_a<m::MoveItem>());
    EXPECT_EQ(received<m::MoveItem>().at(0).to, drop) << "dropped on the grass, at once: the source is carried";
}

TEST_F(InteractionPlayed, UseARuneOnACreatureInTargetingMode) {
    ASSERT_TRUE(client.enter_game());
    client.frames(3);
    open_backpack();
    const auto& items = backpack()->items;
    const auto rune = std::find_if(items.begin(), items.end(), [](const auto& i) { return i->config->id == kRune; });
    ASSERT_NE(rune, items.end());
    const std::size_t rune_slot = static_cast<std::size_t>(rune - items.begin());

    client.click(container_slot(rune_slot), MouseButton::Right);
    ASSERT_TRUE(client.world().resource<mode::InteractionMode>()->targeting());
    client.frames(2);
    EXPECT_EQ(client.world().resource<engine::window::PrimaryWindow>()->cursor_icon,
              engine::window::CursorIcon::Crosshair);
    client.move_to(screen_of(player_position()));
    client.screenshot("interaction_targeting.png");

    // The player's own creature is the creature in view at the start.
    const Position here = player_position();
    client.click_at(screen_of(here));
    ASSERT_TRUE(server_got_a<m::UseItemWith>());
    const m::UseItemWith use = received<m::UseItemWith>().at(0);
    EXPECT_EQ(use.source, (Position{0xFFFF, received<m::UseItem>().size() ? use.source.y : 0,
                                    static_cast<std::uint8_t>(rune_slot)}));
    EXPECT_EQ(use.source_item_id, m::ItemId{kRune});
    EXPECT_EQ(use.target, here);
    EXPECT_TRUE(use.target_agent.has_value()) << "the creature under the pointer";
    EXPECT_FALSE(client.world().resource<mode::InteractionMode>()->targeting());
    client.frames(2);
    EXPECT_EQ(client.world().resource<engine::window::PrimaryWindow>()->cursor_icon,
              engine::window::CursorIcon::Default);
}

}  // namespace
}  // namespace game_ui_test
