// The item windows of the whole client, as the program assembles it, against
// a game server on loopback that the test scripts and that records what the
// client sends. The player's pointer goes through the window layer with
// frames stepped: hovering slots, the parent button, the close button, the
// split dialog's slider and buttons.
#include "tests/items/windows/windows_app.hpp"

#include "src/app/assembly.hpp"
#include "src/network/account_site.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/network/messages/server_message.hpp"
#include "tests/support/account_site.hpp"
#include "tests/support/game_server.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tls_cert.hpp"

#include "engine/asset/asset_server.hpp"
#include "engine/ui/slider.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace items_test {
namespace {

using namespace std::chrono_literals;
using game_ui::window::UIWindowTitleBar;

class ItemsOverTheWire : public testing::Test {
protected:
    ItemsOverTheWire()
        : video_("SDL_VIDEODRIVER", "offscreen"), appdata_("APPDATA", data_.path().string()), ui(app) {
        app::assemble(app, [] { return spdlog::sink_ptr{}; });
        const auto& built = app.plugin_names();
        if (std::find(built.begin(), built.end(), engine::detail::type_name<engine::ui::UiRenderPlugin>()) ==
            built.end())
            app.add_plugin(engine::ui::UiRenderPlugin{});
        app.insert_resource(network::systems::ConnectionSettings{server.address(), certs.files().ca_cert.string(), 5s});
        // The start-up version check fails at once on a dead port.
        app.insert_resource(network::AccountSite{
            {"https://127.0.0.1:" + std::to_string(test_support::unused_loopback_port()), network::http::Settings{}}});
    }

    void SetUp() override {
        ASSERT_TRUE(frames_until([&] {
            return state() == core::GameState::LoginScreen &&
                   app.world().resource<engine::asset::AssetServer>()->pending() == 0;
        }));
        // Signed in, a character chosen: the game token, then the connection.
        app.world().insert_resource(network::systems::LoginCredentials{"game-token"});
        app.world().resource_mut<engine::PendingState<core::GameState>>()->edit().value = core::GameState::Connecting;
        ASSERT_TRUE(frames_until([&] { return server.received().size() >= 1; }));
        msg::DescribePlayer me;
        me.agent_id = msg::AgentId{50};
        me.position = {100, 100, 7};
        me.facing = msg::Direction::South;
        me.name = "Aldric";
        me.health = {80, 120};
        me.mana = {30, 40};
        me.outfit = {msg::OutfitId{1}, {1, 2, 3, 4}};
        me.speed = 220;
        me.capacity = 40050;
        me.inventory_backpack = msg::ItemId{kBackpack};
        me.inventory_right_hand = msg::ItemId{kSword};
        server.send(me);
        // Grass around the player, a sand path through it.
        msg::DescribeMap map;
        map.center = me.position;
        map.floor = 7;
        for (std::size_t i = 0; i < map.tiles->size(); ++i) {
            const std::size_t column = i % msg::kMapBlockColumns;
            (*map.tiles)[i].items[0] = entry(column == 6 ? 103 : 100, 0);
        }
        server.send(map);
        ASSERT_TRUE(frames_until([&] { return state() == core::GameState::InGame; }));
        ui.frames(3);
        mark_ = server.received().size();
    }

    std::optional<core::GameState> state() {
        const auto* s = app.world().resource<engine::State<core::GameState>>();
        return s ? std::optional(s->value) : std::nullopt;
    }
    bool frames_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            app.update();
            std::this_thread::sleep_for(1ms);
        }
        ui.frames(2);  // laid out
        return true;
    }
    // What the server read since the game was entered, pings left out.
    std::vector<msg::ClientMessage> received() {
        auto all = server.received();
        std::vector<msg::ClientMessage> out;
        for (std::size_t i = mark_; i < all.size(); ++i)
            if (!std::holds_alternative<msg::Ping>(all[i]) && !std::holds_alternative<msg::RequestChannels>(all[i]))
                out.push_back(all[i]);
        return out;
    }
    bool server_got(const msg::ClientMessage& m) {
        return frames_until([&] {
            const auto all = received();
            return std::find(all.begin(), all.end(), m) != all.end();
        });
    }
    // Frames enough for anything the client would send to reach the server.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            app.update();
            std::this_thread::sleep_for(2ms);
        }
    }

    Entity root_of(std::uint16_t id) {
        for (auto [e, c] : app.world().query<Entity, const items::container::LootContainerUI&>())
            if (c.id.value == id) return e;
        return Entity::null();
    }
    bool shown(std::uint16_t id) { return root_of(id) != Entity::null(); }
    std::size_t windows() { return app.world().query<const items::container::LootContainerUI&>().count(); }
    Entity window_of(Entity content) {
        const auto ref = app.world().get<game_ui::window::UiWindowRef>(content)->window;
        for (auto [e, w] : app.world().query<Entity, const game_ui::window::UIWindow&>())
            if (w.id == ref) return e;
        return Entity::null();
    }
    std::vector<Entity> children_of(Entity e) {
        std::vector<Entity> out;
        if (const auto* c = app.world().get<engine::Children>(e)) out.assign(c->begin(), c->end());
        return out;
    }
    Entity title_bar_of(Entity window) {
        for (auto [bar, parent] : app.world().query<Entity, const engine::Parent&, engine::With<UIWindowTitleBar>>())
            if (parent.get() == window) return bar;
        return Entity::null();
    }
    std::uint16_t shown_id(Entity slot) {
        for (const Entity c : children_of(slot)) {
            if (const auto* icon = app.world().get<items::ui_item::UiItem>(c)) return icon->item->config->id;
            if (const std::uint16_t id = shown_id(c)) return id;
        }
        return 0;
    }
    Entity labelled(const std::string& text) {
        for (auto [e, t] : app.world().query<Entity, const engine::text::Text&>())
            if (!t.sections.empty() && t.sections[0].text == text) return e;
        return Entity::null();
    }
    const MouseHoverState& hover() { return *app.world().resource<MouseHoverState>(); }

    static msg::OpenContainer open(std::uint16_t id, std::uint8_t capacity, std::string title,
                                   std::vector<msg::ItemEntry> items, bool has_parent = false) {
        msg::OpenContainer m;
        m.container_id = msg::ContainerId{id};
        m.capacity = capacity;
        m.has_parent = has_parent;
        m.title = std::move(title);
        m.items = std::move(items);
        return m;
    }
    static msg::ItemEntry entry(std::uint16_t id, std::uint8_t data = 1) { return {msg::ItemId{id}, data}; }
    static msg::ClientMessage close(std::uint16_t id) { return msg::CloseContainer{msg::ContainerId{id}}; }

    test_support::TestCertificates certs;
    test_support::GameServer server{certs.files()};
    test_support::TempDir data_;
    test_support::ScopedEnv video_;
    test_support::ScopedEnv appdata_;
    engine::App app;
    game_ui_test::UiDriver ui;
    std::size_t mark_ = 0;
};

TEST_F(ItemsOverTheWire, ContainersFollowTheServerAndThePlayersPointer) {
    // The inventory shows what the player's description wears.
    const auto slot = [&](msg::InventorySlot s) {
        for (auto [e, ui_slot] : app.world().query<Entity, const items::inventory::InventorySlotUi&>())
            if (ui_slot.slot == s) return e;
        return Entity::null();
    };
    EXPECT_EQ(shown_id(slot(msg::InventorySlot::Backpack)), kBackpack);
    EXPECT_EQ(shown_id(slot(msg::InventorySlot::RightHand)), kSword);
    ui.move_to(ui.center_of(slot(msg::InventorySlot::Backpack)));
    EXPECT_EQ(hover().inventory_slot, msg::InventorySlot::Backpack);

    // A right click on the backpack asks the server to open it; its answer
    // is a window in the dock with the backpack's items.
    ui.click(slot(msg::InventorySlot::Backpack), engine::input::MouseButton::Right);
    const msg::Position worn_backpack{0xFFFE, 3, 0};
    ASSERT_TRUE(server_got(msg::UseItem{worn_backpack, msg::ItemId{kBackpack}, 0}));
    server.send(open(7, 8, "Backpack", {entry(kCoins, 87), entry(kApple, 3), entry(kBackpack)}));
    ASSERT_TRUE(frames_until([&] { return shown(7); }));
    const Entity backpack_window = window_of(root_of(7));
    auto slots = children_of(root_of(7));
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(shown_id(slots[0]), kCoins);
    EXPECT_EQ(shown_id(slots[2]), kBackpack);
    ui.move_to(ui.center_of(slots[1]));
    EXPECT_EQ(hover().container, root_of(7));
    EXPECT_EQ(hover().container_slot, 1u);

    // A bag inside it opened in a window of its own; its parent button asks
    // for the backpack, which moves into the bag's window: the backpack's
    // old window closes without a CloseContainer, the bag's content goes
    // with one.
    server.send(open(12, 4, "Bag", {entry(kRune)}, true));
    ASSERT_TRUE(frames_until([&] { return shown(12); }));
    const Entity bag_window = window_of(root_of(12));
    Entity parent_button = Entity::null();
    for (const Entity e : app.world().query<Entity, engine::With<items::container::ContainerParentButton>>())
        parent_button = e;
    ASSERT_NE(parent_button, Entity::null());
    ui.click(parent_button);
    ASSERT_TRUE(server_got(msg::OpenParentContainer{msg::ContainerId{12}}));
    server.send(open(7, 8, "Backpack", {entry(kCoins, 87), entry(kApple, 3), entry(kBackpack)}));
    ASSERT_TRUE(frames_until([&] { return !shown(12); }));
    EXPECT_EQ(windows(), 1u);
    EXPECT_EQ(window_of(root_of(7)), bag_window);
    EXPECT_FALSE(app.world().contains(backpack_window));
    ASSERT_TRUE(server_got(close(12)));
    settle();
    EXPECT_EQ(received(), (std::vector<msg::ClientMessage>{msg::UseItem{worn_backpack, msg::ItemId{kBackpack}, 0},
                                                           msg::OpenParentContainer{msg::ContainerId{12}}, close(12)}));

    // The server closes the backpack: its window goes, nothing goes back.
    server.send(msg::ContainerClosed{msg::ContainerId{7}});
    ASSERT_TRUE(frames_until([&] { return windows() == 0; }));
    settle();
    EXPECT_EQ(received().size(), 3u) << "no CloseContainer echoed";

    // A chest opened, then opened again with other contents: the same window
    // shows the new title and items, and the server hears nothing.
    server.send(open(9, 4, "Chest", {entry(kSword)}));
    ASSERT_TRUE(frames_until([&] { return shown(9); }));
    const Entity chest_window = window_of(root_of(9));
    server.send(open(9, 6, "Chest (opened)", {entry(kApple, 40), entry(kFlask, 5)}));
    ASSERT_TRUE(frames_until([&] { return children_of(root_of(9)).size() == 6; }));
    EXPECT_EQ(window_of(root_of(9)), chest_window);
    slots = children_of(root_of(9));
    EXPECT_EQ(shown_id(slots[0]), kApple);
    EXPECT_EQ(shown_id(slots[1]), kFlask);
    EXPECT_NE(labelled("Chest (opened)"), Entity::null());
    settle();
    EXPECT_EQ(received().size(), 3u);

    // The backpack open again beside the chest: a picture of both in the
    // dock under the inventory.
    server.send(open(7, 8, "Backpack", {entry(kCoins, 87), entry(kApple, 3), entry(kBackpack)}));
    ASSERT_TRUE(frames_until([&] { return shown(7); }));
    ui.screenshot("client_inventory_and_containers.png");

    // The apples dragged with Ctrl held from the chest over the map (the
    // ghost follows) into the backpack's fourth slot: the dialog asks how
    // many; the thumb dragged left and "Ok" move that many.
    const engine::Vec2 apples = ui.center_of(children_of(root_of(9))[0]);
    const Entity fourth = children_of(root_of(7))[3];
    engine::window::inject_event(app, engine::platform::KeyPressed{engine::input::KeyCode::ControlLeft});
    ui.move_to(apples);
    ui.press();
    ui.move_to({apples.x - 4, apples.y + 2});  // the drag starts over the slot
    ui.move_to({apples.x - 300, apples.y + 60});
    ui.move_to({600, 300});
    ui.screenshot("client_drag_ghost.png");
    ui.move_to(ui.center_of(fourth));
    ui.release();
    engine::window::inject_event(app, engine::platform::KeyReleased{engine::input::KeyCode::ControlLeft});
    ui.frames(3);
    Entity bar = Entity::null();
    for (const Entity e : app.world().query<Entity, engine::With<items::split_dialog::SplitSlider>>()) bar = e;
    ASSERT_NE(bar, Entity::null()) << "the split dialog is open";
    EXPECT_NE(labelled("Move how many? (1-40)"), Entity::null());
    EXPECT_NE(labelled("40"), Entity::null());
    const engine::Vec2 grip = ui.center_of(children_of(bar).at(0));
    ui.move_to(grip);
    ui.press();
    ui.move_to({grip.x - 120, grip.y});
    ui.release();
    const float chosen = app.world().get<engine::ui::Slider>(bar)->value;
    EXPECT_GT(chosen, 1);
    EXPECT_LT(chosen, 40);
    const auto amount = static_cast<std::uint8_t>(std::round(chosen));
    EXPECT_NE(labelled(fmt::format("{}", amount)), Entity::null());
    ui.screenshot("client_split_dialog.png");
    ui.click(labelled("Ok"));
    const msg::MoveItem moved{{0xFFFF, 9, 0}, msg::ItemId{kApple}, amount, 0, {0xFFFF, 7, 3}};
    ASSERT_TRUE(server_got(moved));

    // The player closes the chest with the window's close button.
    ui.click(children_of(title_bar_of(chest_window)).back());
    ASSERT_TRUE(server_got(close(9)));
    EXPECT_EQ(windows(), 1u);
    EXPECT_EQ(server.undecodable_frames(), 0u);
}

// Players move fast: a drag comes from the slot where the button went down,
// however far the first movement takes the pointer, in whichever direction,
// and even when that movement leaves the slot before the drag has started.
TEST_F(ItemsOverTheWire, ADragFromAContainerSlotStartsWhereTheButtonWentDown) {
    server.send(open(7, 8, "Backpack", {entry(kApple, 3)}));
    server.send(open(20, 4, "Dead rat", {entry(kCoins, 87), entry(kSword)}));
    ASSERT_TRUE(frames_until([&] { return shown(7) && shown(20); }));
    const Entity coins = children_of(root_of(20))[0];
    const Entity fourth = children_of(root_of(7))[3];
    const auto box = ui.box_of(coins);
    const engine::Vec2 centre = ui.center_of(coins);
    struct Case {
        const char* name;
        engine::Vec2 press;
        engine::Vec2 first_move;
    };
    const float right = box.left + box.width - 1, top = box.top + 1, left = box.left + 1;
    const Case cases[] = {
        {"three pixels right from the right edge", {right, centre.y}, {3, 0}},
        {"three pixels up from the top edge", {centre.x, top}, {0, -3}},
        {"three pixels left from the left edge", {left, centre.y}, {-3, 0}},
        {"forty pixels right from the centre", centre, {40, 0}},
        {"a long diagonal from the centre", centre, {-150, 90}},
        {"two pixels within the slot", centre, {2, 0}},
    };
    const msg::ClientMessage moved = msg::MoveItem{{0xFFFF, 20, 0}, msg::ItemId{kCoins}, 87, 0, {0xFFFF, 7, 3}};
    for (const Case& c : cases) {
        mark_ = server.received().size();
        ui.move_to(c.press);
        ui.press();
        ui.move_to({c.press.x + c.first_move.x, c.press.y + c.first_move.y});
        ui.move_to(ui.center_of(fourth));
        ui.release();
        EXPECT_TRUE(server_got(moved)) << c.name;
        settle();
        EXPECT_EQ(received(), std::vector<msg::ClientMessage>{moved}) << c.name;
        EXPECT_TRUE(std::holds_alternative<player::interaction::mode::Idle>(
            app.world().resource<InteractionMode>()->state))
            << c.name;
    }
}

}  // namespace
}  // namespace items_test
