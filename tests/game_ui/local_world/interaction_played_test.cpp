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
#include "src/logging/file_layer.hpp"
#include "src/logging/line_format.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/interaction/thing_menu.hpp"
#include "tests/support/temp_dir.hpp"

#include "engine/text/components.hpp"
#include "engine/transform/transform.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace game_ui_test {
namespace {

using map::position::Position;
namespace mode = player::interaction::mode;

const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";
constexpr std::uint16_t kGoldCoin = 200, kBackpack = 220, kRune = 230, kApple = 240, kSword = 250;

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
    engine::Vec2 screen_of(Position tile) { return client.on_screen(tile); }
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
    // Where the open backpack holds an item of kind `id`: the number of its
    // items when it holds none.
    std::size_t index_of(std::uint16_t id) {
        const auto& items = backpack()->items;
        const auto it = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i->config->id == id; });
        return static_cast<std::size_t>(it - items.begin());
    }
    // The kind of item worn in `slot`, 0 for none.
    std::uint16_t worn(m::InventorySlot slot) {
        const auto& slots = client.world().resource<player::components::PlayerInventory>()->slots;
        const auto it = slots.find(slot);
        return it != slots.end() && it->second ? it->second->config->id : std::uint16_t{0};
    }
    // The thing menu's row that reads `text`.
    engine::Entity menu_row(const std::string& text) {
        auto& w = client.world();
        for (auto [e, t] : w.query<engine::Entity, const engine::text::Text&>()) {
            if (t.sections.empty() || t.sections[0].text != text) continue;
            for (engine::Entity at = e; w.contains(at);) {
                if (w.get<game_ui::context_menu::ContextMenuRow>(at)) return at;
                const auto* parent = w.get<engine::Parent>(at);
                if (!parent) break;
                at = parent->entity;
            }
        }
        ADD_FAILURE() << "no menu row " << text;
        return engine::Entity::null();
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
    // The first step goes a quarter of the way, as a quick hand does: the
    // pointer has left the item before the drag starts.
    void drag(engine::Vec2 from, engine::Vec2 to, const std::function<void()>& midway = [] {}) {
        client.move_to(from);
        client.press();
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

    // Its last row copies the creature's name to the clipboard.
    hold(KeyCode::ControlLeft);
    client.click_at(screen_of(here), MouseButton::Right);
    let_go(KeyCode::ControlLeft);
    client.click(menu_row("Copy Name"));
    EXPECT_EQ(client.count_with<player::interaction::thing_menu::ThingMenu>(), 0u);
    char* copied = SDL_GetClipboardText();
    EXPECT_EQ(std::string(copied ? copied : ""), local_world::demo_account().characters.at(0).name);
    SDL_free(copied);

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

// Drags between the equipment slots and the backpack, each asked of the
// server and shown once it has answered: the sword from the hand into the
// backpack and back into the hand, and an apple that no head wears.
TEST_F(InteractionPlayed, DragsBetweenTheEquipmentAndTheBackpack) {
    namespace intent = player::interaction::intent;
    ASSERT_TRUE(client.enter_game());
    client.frames(3);
    open_backpack();
    const m::ContainerId bag = backpack()->id;
    const auto in_bag = [&](std::size_t index) { return m::Position(intent::wire_position(intent::InContainer{bag, index})); };
    const m::Position hand = intent::wire_position(intent::InInventory{m::InventorySlot::RightHand});
    // Dropped on the flask in the first row, the sword goes into the bag.
    const std::size_t flask = 1;
    ASSERT_EQ(worn(m::InventorySlot::RightHand), kSword);

    struct Case {
        const char* name;
        std::function<engine::Entity()> from, to;
        std::function<std::optional<m::MoveItem>()> sent;  // read before the drag
        std::function<bool()> shown;
        const char* picture;
    };
    const Case cases[] = {
        {"the sword from the hand into the backpack", [&] { return equipment_slot(m::InventorySlot::RightHand); },
         [&] { return container_slot(flask); },
         [&] { return std::optional(m::MoveItem{hand, m::ItemId{kSword}, 1, 0, in_bag(flask)}); },
         [&] { return worn(m::InventorySlot::RightHand) == 0 && index_of(kSword) < backpack()->items.size(); },
         "interaction_sword_in_the_backpack.png"},
        {"the sword back into the hand", [&] { return container_slot(index_of(kSword)); },
         [&] { return equipment_slot(m::InventorySlot::RightHand); },
         [&] {
             // The count as the window holds it, whatever it is for an item that does not stack.
             const std::size_t k = index_of(kSword);
             return std::optional(m::MoveItem{in_bag(k), m::ItemId{kSword}, backpack()->items[k]->data, 0, hand});
         },
         [&] { return worn(m::InventorySlot::RightHand) == kSword && index_of(kSword) == backpack()->items.size(); },
         "interaction_sword_in_the_hand.png"},
        {"an apple on the head: no slot takes it", [&] { return container_slot(index_of(kApple)); },
         [&] { return equipment_slot(m::InventorySlot::Head); }, [] { return std::optional<m::MoveItem>(); },
         [&] { return worn(m::InventorySlot::Head) == 0 && index_of(kApple) < backpack()->items.size(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t moves = received<m::MoveItem>().size();
        const auto expected = c.sent();
        drag(client.center_of(c.from()), client.center_of(c.to()));
        if (expected) {
            ASSERT_TRUE(client.update_until([&] { return received<m::MoveItem>().size() == moves + 1; }));
            EXPECT_EQ(received<m::MoveItem>().back(), *expected);
        } else {
            client.frames(20);
            EXPECT_EQ(received<m::MoveItem>().size(), moves);
        }
        ASSERT_TRUE(client.update_until(c.shown));
        EXPECT_EQ(client.count_with<items::ui_item::UiItemDragging>(), 0u) << "no ghost left behind";
        if (c.picture) client.screenshot(c.picture);
    }
}

// The log file of a played session, written by the file's own layer and read
// line by line, as someone filtering it by the program's root would: every
// line is the engine's or names a module of the client under the root, the
// lines of drags onto an equipment slot among them.
TEST_F(InteractionPlayed, EveryLineOfTheLogFileIsTheEnginesOrUnderTheProgramsRoot) {
    test_support::TempDir logs;
    const auto layer = logging::open_file_layer(logs.path());
    ASSERT_TRUE(layer);
    engine::log::add_sink(layer);
    struct Detach {
        spdlog::sink_ptr layer;
        ~Detach() { engine::log::remove_sink(layer); }
    } detach{layer};

    ASSERT_TRUE(client.enter_game());
    client.frames(3);
    open_backpack();
    const auto hand = m::InventorySlot::RightHand;
    ASSERT_EQ(worn(hand), kSword);
    drag(client.center_of(equipment_slot(hand)), client.center_of(container_slot(1)));
    ASSERT_TRUE(client.update_until([&] { return worn(hand) == 0 && index_of(kSword) < backpack()->items.size(); }));
    drag(client.center_of(container_slot(index_of(kSword))), client.center_of(equipment_slot(hand)));
    ASSERT_TRUE(client.update_until([&] { return worn(hand) == kSword; }));

    std::ifstream file(logs.path() / logging::kLogFileName);
    ASSERT_TRUE(file);
    std::vector<std::string> outside;
    std::set<std::string> drops;  // the targets of the drop test's lines
    std::size_t records = 0;
    for (std::string line; std::getline(file, line);) {
        // A record's line: time stamp, level, "target:", message.
        if (line.size() <= logging::kTimestampLength || line[logging::kTimestampLength - 1] != 'Z') continue;
        ++records;
        const std::size_t start = line.find_first_not_of(' ', logging::kTimestampLength + 6);
        const std::size_t end = line.find(": ", start);
        ASSERT_NE(end, std::string::npos) << line;
        const std::string target = line.substr(start, end - start);
        const bool engine = target == "engine" || target.starts_with("engine::");
        if (!engine && !target.starts_with("velmoran_client::")) outside.push_back(line);
        if (line.ends_with(" -> RightHand")) drops.insert(target);
    }
    EXPECT_GT(records, 20u) << "the session was logged";
    EXPECT_EQ(outside, std::vector<std::string>{});
    EXPECT_EQ(drops, std::set<std::string>{"velmoran_client::player::interaction::hover"})
        << "the drop onto the hand was logged";
}

}  // namespace
}  // namespace game_ui_test
