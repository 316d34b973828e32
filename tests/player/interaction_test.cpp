// Hover, intents, targeting, the thing menu and the pointer gestures: clicks
// and drags are sent at the interface root as the pointer layer sends them,
// with the hover record set as the pointer would leave it, and what reaches
// the server is read from the client messages sent.
#include "src/shared/agent/components.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/context_menu.hpp"
#include "src/game_ui/main_ui.hpp"
#include "src/items/container.hpp"
#include "src/shared/items/events.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/interaction/gestures.hpp"
#include "src/player/interaction/hover.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/interaction/thing_menu.hpp"
#include "src/player/movement.hpp"
#include "src/player/pathfinding.hpp"
#include "tests/player/player_app.hpp"
#include "tests/support/log_capture.hpp"

#include "engine/ui/pointer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::input::KeyCode;
using engine::input::MouseButton;
using map::position::Position;
using test_support::ItemFlag;
namespace msg = network::messages;
namespace hover = player::interaction::hover;
namespace intent = player::interaction::intent;
namespace mode = player::interaction::mode;
namespace menu = player::interaction::thing_menu;

// Item kinds of the fixture's catalogue.
constexpr std::uint16_t kGround = 100, kFullbankGround = 101, kTable = 102, kStone = 103, kCoins = 104, kBag = 105,
                        kRope = 106, kRune = 107, kFood = 108, kHelmet = 109, kSword2h = 110, kBottomWall = 111,
                        kTorch = 112, kStatue = 113;
// Creatures.
const msg::AgentId kSelf{1}, kRat{2}, kBob{3}, kTobin{4};
// The player's tile, and the origin the other positions are laid out from. One step along x, y or
// both counts as next to it, so (101, 101, 7) is in reach while (102, 100, 7) is not.
constexpr Position kHere{100, 100, 7};

// Builds the catalogue in two passes: the flags come from the shared test writer, then the table
// is copied out, two entries get an equipment slot, and a new catalogue is made from the changed
// table.
core::items::ItemConfigs catalogue() {
    auto configs = test_support::item_catalogue({
        {kGround, {ItemFlag::IsGround}},
        {kFullbankGround, {ItemFlag::IsGround, ItemFlag::Fullbank}},
        {kTable, {ItemFlag::Fullbank}},
        {kStone, {}},
        {kCoins, {ItemFlag::Cumulative}},
        {kBag, {ItemFlag::Usable, ItemFlag::IsContainer}},
        {kRope, {ItemFlag::Multiuse}},
        {kRune, {ItemFlag::Multiuse, ItemFlag::Rune}},
        {kFood, {ItemFlag::Usable}},
        {kHelmet, {}},
        {kSword2h, {}},
        {kBottomWall, {ItemFlag::Bottom, ItemFlag::Fullbank}},
        {kTorch, {ItemFlag::Forceuse}},
        {kStatue, {ItemFlag::NotMovable}},
    });
    // Equipment slots are not part of the small catalogue writer.
    auto table = configs.table();
    // The table holds shared pointers to const configs, so an entry cannot be changed in place:
    // the config is copied, the slot set on the copy, and the pointer replaced. The id must
    // already be in the table, since it is looked up first.
    const auto with_slot = [&](std::uint16_t id, msg::InventorySlot slot) {
        auto c = *table.at(id);
        c.slot = slot;
        table[id] = std::make_shared<const core::items::ItemConfig>(c);
    };
    with_slot(kHelmet, msg::InventorySlot::Head);
    with_slot(kSword2h, msg::InventorySlot::BothHands);
    return core::items::ItemConfigs(std::move(table));
}

// The texts logged under `target`.
std::vector<std::string> texts(const test_support::LogCapture& capture, std::string_view target) {
    // The target must match exactly, so a line logged under a longer or shorter module path is
    // left out. The lines keep the order they were logged in, which the tests rely on when they
    // index them.
    std::vector<std::string> out;
    for (const auto& r : capture.records())
        if (r.target == target) out.push_back(r.text);
    return out;
}

// Sets up the player, the interface root and an empty inventory in a test app, and records the
// interaction events in vectors beside it. A test lays out tiles with put() and creature(), sets
// the hover, sends a gesture, then reads the recorded events and sent().
class Interaction : public testing::Test {
protected:
    Interaction() : app(catalogue()) {
        auto& a = app.map.app;
        a.insert_resource(game_ui::assets::GameUiAssets{});
        // These observers only record: the interaction code handles the same events in its own
        // way, so a test can check both that an event was raised and what it led to.
        a.add_observer([this](engine::Trigger<intent::InteractionIntent> i) { intents.push_back(i.event()); });
        a.add_observer([this](engine::Trigger<menu::OpenThingMenu> m) { menus.push_back(m.event()); });
        a.add_observer([this](engine::Trigger<items::events::OpenSplitDialog> s) { splits.push_back(s.event()); });
        // Start and end go into one log, so a test can check their order and how often each came,
        // not just that they happened.
        a.add_observer([this](engine::Trigger<items::events::ItemDragStarted>) { log.push_back("drag started"); });
        a.add_observer([this](engine::Trigger<items::events::ItemDragEnded>) { log.push_back("drag ended"); });
        a.add_observer([this](engine::Trigger<mode::ObjectPicked> p) { picked.push_back(p.event()); });
        // creature() enters the player in the map but gives the entity no Position. That is
        // inserted next, together with Player, and later tests move the player by inserting a new
        // Position alone.
        player = creature(kSelf, "Aldric", msg::AgentKind::Player, kHere);
        app.world().insert(player, player::components::Player{kSelf}, kHere);
        // Clicks and drags are triggered at this entity, so it has to exist before the first
        // gesture.
        root = app.world().spawn(game_ui::MainUI{});
        app.world().insert_resource(player::components::PlayerInventory{});
    }

    const core::items::ItemConfigs& configs() { return app.read<core::items::ItemConfigs>(); }
    // The data byte is the count for stackable kinds. A move of the whole item sends it as the
    // amount, so a stone made with the default 0 is moved with amount 0 and coins made with 5 with
    // amount 5.
    core::items::SharedTileItem item(std::uint16_t id, std::uint8_t data = 0) {
        return std::make_shared<const core::items::TileItem>(core::items::TileItem{configs().get(id), data});
    }
    // Replaces the whole stack of the tile. The index in the vector is the stack index used by
    // OnTile and in the messages: with ground listed first, the next item is at 1. A tile never
    // put here is unknown to the map, which is not the same as one put with an empty list.
    void put(Position p, std::vector<core::items::SharedTileItem> items) {
        app.res<map::storage::Map>().tile_mut(p).items = std::move(items);
    }
    // Spawns the agent, registers its entity under the id and places that id on the tile.
    // hover_tile finds creatures through the map, so without the placing a click on the tile would
    // meet no one.
    engine::Entity creature(msg::AgentId id, std::string name, msg::AgentKind kind, Position at) {
        agent::components::Agent a;
        a.name = std::move(name);
        a.id = id;
        a.kind = kind;
        const engine::Entity e = app.world().spawn(std::move(a));
        auto& map = app.res<map::storage::Map>();
        map.set_agent_entity(id, e);
        map.place_agent(id, at);
        return e;
    }
    // An open container window's content root.
    engine::Entity container(std::uint16_t id, std::uint8_t capacity, std::vector<core::items::SharedTileItem> items,
                             std::uint32_t window) {
        // The content and its window reference sit on the same entity because the hover code
        // queries for both together. The container id and the window id are separate numbers, and
        // the tests give them different values to tell them apart.
        return app.world().spawn(items::container::LootContainerUI{msg::ContainerId{id}, capacity, std::move(items)},
                                 game_ui::window::UiWindowRef{game_ui::window::WindowId{window}});
    }

    hover::MouseHoverState& hovered() { return app.res<hover::MouseHoverState>(); }
    // Leaves the hover record as it would be over a tile. The record is reset first, so no
    // container or equipment slot from an earlier hover remains; the creature is the last one the
    // map lists there, or none.
    void hover_tile(Position p) {
        auto& h = hovered();
        h = {};
        h.screen_position = {300, 200};
        h.tile_position = p;
        const auto agents = app.read<map::storage::Map>().agents_at(p);
        if (!agents.empty()) h.agent = agents.back();
    }
    // The slot is not checked against the contents, so a test can also hover an empty place of the
    // container.
    void hover_container(engine::Entity content, std::size_t slot) {
        hovered() = {};
        hovered().container = content;
        hovered().container_slot = slot;
    }
    void hover_equipment(msg::InventorySlot slot) {
        hovered() = {};
        hovered().inventory_slot = slot;
    }
    // Starts from no key held, so the modifiers of an earlier gesture do not carry over into this
    // one; an empty list means a plain click.
    void hold(const std::vector<KeyCode>& keys) {
        auto& k = app.res<engine::input::ButtonInput<KeyCode>>();
        k.release_all();
        k.clear();
        for (KeyCode key : keys) k.press(key);
    }
    // Sends the Click event alone, without a press before it. What is clicked comes from the hover
    // record, so the hover must be set first.
    void click(MouseButton button, const std::vector<KeyCode>& keys = {}) {
        hold(keys);
        app.world().trigger_at(engine::ui::Pointer<engine::ui::Click>{root, {300, 200}, {button}}, root);
    }
    // A drag from what is hovered now to what `then` hovers, travelling `by`.
    void drag(const std::function<void()>& then, engine::Vec2 by = {40, 0},
              const std::vector<KeyCode>& keys = {}, MouseButton button = MouseButton::Left) {
        hold(keys);
        // The press comes before the drag starts because the thing dragged is taken from what is
        // hovered at the press on this node.
        app.world().trigger_at(engine::ui::Pointer<engine::ui::Pressed>{root, {300, 200}, {button}}, root);
        app.world().trigger_at(engine::ui::Pointer<engine::ui::DragStart>{root, {300, 200}, {button}}, root);
        // One Drag event carries the whole way, as both the last step and the total distance.
        // Whether the drag counts as started is judged from this travel.
        app.world().trigger_at(engine::ui::Pointer<engine::ui::Drag>{root, {300, 200}, {button, by, by}}, root);
        // The hover moves on only now, between the last Drag and the DragEnd, so the source is
        // read from the old hover and the drop target from the new one.
        then();
        app.world().trigger_at(engine::ui::Pointer<engine::ui::DragEnd>{root, {300, 200}, {button, by}}, root);
    }
    mode::InteractionMode& interaction_mode() { return app.res<mode::InteractionMode>(); }
    // The list grows over a test and is not emptied by reading, so tests with several steps
    // remember its size and compare what was added.
    std::vector<msg::ClientMessage> sent() { return app.sent(); }

    test_support::PlayerApp app;
    engine::Entity player, root;
    std::vector<intent::InteractionIntent> intents;
    std::vector<menu::OpenThingMenu> menus;
    std::vector<items::events::OpenSplitDialog> splits;
    std::vector<mode::ObjectPicked> picked;
    std::vector<std::string> log;
};

// ---------------------------------------------------------------- hover

TEST(HoverTile, ThePointerInTheViewportNamesTheTileOnThePlayersFloor) {
    // A viewport of 960 × 704 logical pixels at (100, 50): two pixels per
    // world unit; the camera centred on tile (100, 100) of floor 7.
    const hover::ViewportRect view{100, 50, 1060, 754};
    // World y grows upwards while tile rows grow downwards, hence the minus. The centre of tile
    // 100 lies at 100 * 32 + 16 = 3216 units.
    const std::array<float, 2> camera{100 * 32 + 16, -(100 * 32 + 16)};
    struct Case {
        std::array<float, 2> pointer;
        std::uint8_t floor;
        std::array<float, 2> camera;
        std::optional<Position> tile;
    };
    // The viewport's centre is (580, 402). A pointer at x 612 is 32 pixels or 16 units right of
    // it, so 3216 + 16 = 3232 and 3232 / 32 = 101 exactly: an edge belongs to the tile on its
    // right. The bottom-right corner is 240 and 176 units away, giving 3456 / 32 = 108 and 3392 /
    // 32 = 106. With the camera at 0 the top-left corner falls at negative units, which clamp to
    // 0.
    const Case cases[] = {
        {{580, 402}, 7, camera, Position{100, 100, 7}},    // the centre
        {{612, 402}, 7, camera, Position{101, 100, 7}},    // one tile (64 px) right: past the tile's edge
        {{580, 368}, 7, camera, Position{100, 99, 7}},     // just over half a tile up
        {{1060, 754}, 7, camera, Position{108, 106, 7}},   // the bottom-right border counts as inside
        {{100, 50}, 7, camera, Position{93, 95, 7}},       // the top-left corner
        {{1061, 402}, 7, camera, std::nullopt},            // one pixel right of the viewport
        {{580, 49}, 7, camera, std::nullopt},              // one pixel above
        {{580, 402}, 8, camera, Position{99, 99, 8}},      // off = −32 below ground: one tile up and left
        {{100, 50}, 7, {0, 0}, Position{0, 0, 7}},         // left of column 0 and above row 0 clamp to 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(hover::tile_under(c.pointer, view, c.camera, c.floor), c.tile)
            << c.pointer[0] << "," << c.pointer[1] << " floor " << int(c.floor);
}

TEST_F(Interaction, ResolutionTakesTheTileThenTheContainerSlotThenTheEquipment) {
    const Position tile{101, 100, 7};
    // Ground at 0, the forceuse torch at 1 and the stone at 2, so the top item and the item meant
    // for use differ.
    put(tile, {item(kGround), item(kTorch), item(kStone)});
    // Container 7 shown in window 3, with two of its eight places filled.
    const engine::Entity bag = container(7, 8, {item(kCoins, 5), item(kFood)}, 3);
    app.res<player::components::PlayerInventory>().slots[msg::InventorySlot::Head] = item(kHelmet);
    const auto resolve = [&](bool for_use) {
        // Reads the hover, map, containers and inventory anew on each call, so a test may change
        // the hover record between two calls.
        return hover::resolve_hover_thing(app.read<hover::MouseHoverState>(), app.read<map::storage::Map>(),
                                          app.world().query<const items::container::LootContainerUI&,
                                                            const game_ui::window::UiWindowRef&>(),
                                          app.world().resource<player::components::PlayerInventory>(), for_use);
    };
    hover_tile(tile);
    // The same tile gives two answers: index 2 when looking at or moving a thing, index 1 when
    // using it, because a forceuse item goes before the one on top of it.
    EXPECT_EQ(resolve(false)->location, intent::ThingLocation(intent::OnTile{tile, 2})) << "the top item";
    EXPECT_EQ(resolve(true)->location, intent::ThingLocation(intent::OnTile{tile, 1})) << "the forceuse item";
    hover_tile({105, 105, 7});
    EXPECT_FALSE(resolve(false)) << "a tile the map does not know";

    // Slot 1 holds the food. The location names the container by its id 7, while the window 3
    // comes back beside it.
    hover_container(bag, 1);
    auto found = resolve(false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->location, intent::ThingLocation(intent::InContainer{msg::ContainerId{7}, 1}));
    EXPECT_EQ(found->window, game_ui::window::WindowId{3});
    // Slot 2 is within the capacity of 8 but past the two items. The record is changed without a
    // reset, so a container and a filled equipment slot are both set; the container decides even
    // when its slot is empty.
    hovered().container_slot = 2;
    hovered().inventory_slot = msg::InventorySlot::Head;
    EXPECT_FALSE(resolve(false)) << "an empty slot hides the equipment hovered before";

    hover_equipment(msg::InventorySlot::Head);
    EXPECT_EQ(resolve(false)->location, intent::ThingLocation(intent::InInventory{msg::InventorySlot::Head}));
    // Nothing is worn on the feet, so there is no thing, though the hover itself names a slot.
    hover_equipment(msg::InventorySlot::Feet);
    EXPECT_FALSE(resolve(false));
}

// ---------------------------------------------------------------- clicks

// Each click with its keys and what is under the pointer, and the client
// messages that reach the server (all at once: the things are in reach or
// need no walk).
TEST_F(Interaction, ClickTableIntentsAndTheirClientMessages) {
    // Near is one tile right of the player and the rat's tile is diagonal to it, both in reach;
    // far is five tiles right.
    const Position near{101, 100, 7}, far{105, 100, 7}, rat_tile{101, 101, 7};
    put(kHere, {item(kGround), item(kFood)});
    put(near, {item(kGround), item(kBag)});
    put(far, {item(kGround), item(kStone)});
    put(rat_tile, {item(kGround)});
    // The rat needs to stand on the map before the cases run, since hover_tile looks up the
    // creature when its case is reached.
    creature(kRat, "rat", msg::AgentKind::Creature, rat_tile);
    const engine::Entity bag = container(7, 8, {item(kCoins, 5), item(kBag)}, 3);

    // The hover is a function and not a value because it has to be applied just before its own
    // click; the case before it has left another hover behind.
    struct Case {
        const char* name;
        std::function<void()> hover;
        MouseButton button;
        std::vector<KeyCode> keys;
        std::vector<msg::ClientMessage> sent;
    };
    // The order matters where cases build on each other: the second click on the rat stops the
    // attack the first one started, and the number in SetTarget goes from 1 to 2. A tile item is
    // sent with its position and stack index, here 1; the bag at slot 1 of container 7 is sent as
    // {0xFFFF, 7, 1} with index 0.
    const std::vector<Case> cases = {
        {"shift+left looks at the top item, far or near", [&] { hover_tile(far); }, MouseButton::Left,
         {KeyCode::ShiftLeft}, {msg::Look{far}}},
        {"right shift too", [&] { hover_tile(near); }, MouseButton::Left, {KeyCode::ShiftRight}, {msg::Look{near}}},
        {"shift+left over nothing", [&] { hovered() = {}; }, MouseButton::Left, {KeyCode::ShiftLeft}, {}},
        {"ctrl+left walks nowhere", [&] { hover_tile(far); }, MouseButton::Left, {KeyCode::ControlLeft}, {}},
        {"alt+left walks nowhere", [&] { hover_tile(far); }, MouseButton::Left, {KeyCode::AltRight}, {}},
        {"left walks: nothing sent yet", [&] { hover_tile(far); }, MouseButton::Left, {}, {}},
        {"right on the rat attacks it", [&] { hover_tile(rat_tile); }, MouseButton::Right, {},
         {msg::SetTarget{kRat, 1}}},
        {"right on it again stops", [&] { hover_tile(rat_tile); }, MouseButton::Right, {},
         {msg::SetTarget{std::nullopt, 2}}},
        {"right on the player's own tile uses its top item", [&] { hover_tile(kHere); }, MouseButton::Right, {},
         {msg::UseItem{kHere, msg::ItemId{kFood}, 1}}},
        {"right on a bag nearby opens it", [&] { hover_tile(near); }, MouseButton::Right, {},
         {msg::UseItem{near, msg::ItemId{kBag}, 1}}},
        {"right on a bag in a container window", [&] { hover_container(bag, 1); }, MouseButton::Right, {},
         {msg::UseItem{{0xFFFF, 7, 1}, msg::ItemId{kBag}, 0}}},
        {"right on a stone: no use", [&] { hover_tile(far); }, MouseButton::Right, {}, {}},
        {"middle does nothing", [&] { hover_tile(far); }, MouseButton::Middle, {KeyCode::ShiftLeft}, {}},
    };
    for (const Case& c : cases) {
        // Only the messages added after this point belong to the case.
        const std::size_t before = sent().size();
        c.hover();
        click(c.button, c.keys);
        const auto all = sent();
        // Compares the whole added range, so an extra message fails the case as much as a missing
        // one, and an empty list asserts silence.
        EXPECT_EQ(std::vector<msg::ClientMessage>(all.begin() + before, all.end()), c.sent) << c.name;
    }
    // The walk was planned, not sent: the queue holds the path to `far`.
    EXPECT_EQ(app.read<player::movement::MovementQueue>().steps.size(), 5u);
    // From x 100 to x 105 is five steps: a plain walk ends on the clicked tile itself, unlike a
    // walk to use or move a thing, which stops next to it.
    EXPECT_EQ(app.world().resource<player::pathfinding::AutoWalkTarget>()->target, far);
    // Opening the bag in the container window routes the next container
    // into that window; the bag on the floor did not.
    ASSERT_TRUE(app.world().resource<mode::ContainerNavTarget>());
    // Checked for null first, as the target is a resource that exists only once a bag inside a
    // container window has been opened.
    EXPECT_EQ(app.world().resource<mode::ContainerNavTarget>()->window, game_ui::window::WindowId{3});
    EXPECT_TRUE(menus.empty());
}

TEST_F(Interaction, UseWithTargetsTheNextPrimaryClickAndAnyOtherClickEndsIt) {
    const Position rat_tile{101, 101, 7};
    // The torch at index 1 and the stone at index 2 let the test tell which item a target click
    // takes: a use takes the torch, a pick the stone.
    put(rat_tile, {item(kGround), item(kTorch), item(kStone)});
    creature(kRat, "rat", msg::AgentKind::Creature, rat_tile);
    const engine::Entity bag = container(7, 8, {item(kRune, 3)}, 3);

    hover_container(bag, 0);
    // A right click on a multiuse item sends nothing by itself. It stores the rune and its place
    // in the targeting state, and the message is put together by the next left click.
    click(MouseButton::Right);
    ASSERT_TRUE(interaction_mode().targeting());
    EXPECT_TRUE(sent().empty());
    hover_tile(rat_tile);
    click(MouseButton::Left);
    EXPECT_FALSE(interaction_mode().targeting());
    ASSERT_EQ(sent().size(), 1u);
    // The message names both ends: the rune at slot 0 of container 7 with stack index 0, then the
    // tile with the torch at index 1, and the rat standing there.
    EXPECT_EQ(sent()[0], msg::ClientMessage(msg::UseItemWith{{0xFFFF, 7, 0}, msg::ItemId{kRune}, 0, rat_tile,
                                                             msg::ItemId{kTorch}, 1, kRat}))
        << "a rune from the backpack goes at once; the target is the forceuse item and the creature";

    // A right or middle click only leaves targeting; so does a left click
    // over nothing.
    for (MouseButton b : {MouseButton::Right, MouseButton::Middle}) {
        // The state is set by hand to skip the first click, and set again in each round because
        // the click before ended it.
        interaction_mode().state = mode::Targeting{mode::UseWithPurpose{msg::ItemId{kRune}, intent::ById{}}};
        // The rat is under the pointer on purpose: outside targeting a right click here would
        // attack it, and the count of sent messages at the end shows that it did not.
        hover_tile(rat_tile);
        click(b);
        EXPECT_FALSE(interaction_mode().targeting());
    }
    // With nothing hovered there is no object to pick. Targeting still ends, but no ObjectPicked
    // is raised.
    interaction_mode().state = mode::Targeting{mode::PickObject{4}};
    hovered() = {};
    click(MouseButton::Left);
    EXPECT_FALSE(interaction_mode().targeting());
    EXPECT_TRUE(picked.empty());
    interaction_mode().state = mode::Targeting{mode::PickObject{4}};
    hover_tile(rat_tile);
    click(MouseButton::Left);
    ASSERT_EQ(picked.size(), 1u);
    // The slot 4 given to PickObject comes back unchanged with the result, so the receiver knows
    // which request it answers.
    EXPECT_EQ(picked[0].slot, 4);
    EXPECT_EQ(picked[0].item->config->id, kStone);
    EXPECT_EQ(sent().size(), 1u) << "the rat's attack is not toggled by targeting clicks";
}

// ---------------------------------------------------------------- intents

TEST_F(Interaction, FarThingsWalkFirstAndThePendingActionFiresOnArrival) {
    // Four tiles right of the player, so the nearest tile beside it in the row is x 103, three
    // steps away.
    const Position far{104, 100, 7};
    put(far, {item(kGround), item(kCoins, 7)});
    const intent::ThingLocation backpack = intent::InInventory{msg::InventorySlot::Backpack};
    app.world().trigger(intent::InteractionIntent{intent::Move{7, msg::ItemId{kCoins}, intent::OnTile{far, 1}, backpack}});
    EXPECT_TRUE(sent().empty()) << "three tiles away: walk next to it first";
    // While the player is still walking, the action is kept in this resource. Its target is the
    // tile of the thing, not the tile where the walk stops.
    const auto* pending = app.world().resource<intent::PendingWalkAction>();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->target, far);
    EXPECT_EQ(app.read<player::movement::MovementQueue>().steps.size(), 3u);

    // Arrived next to it, the walk answered: the move goes out in that frame.
    app.res<player::movement::MovementQueue>().steps.clear();
    // The steps are cleared and the position written by hand, in place of the server's answers to
    // a real walk. At x 102 the distance to 104 is still 2.
    app.world().insert(player, Position{102, 100, 7});
    app.frame();
    EXPECT_TRUE(sent().empty()) << "two tiles away the action waits";
    // (103, 101) differs from (104, 100) by one in x and one in y: a diagonal neighbour is near
    // enough for the action to go out.
    app.world().insert(player, Position{103, 101, 7});
    app.frame();
    ASSERT_EQ(sent().size(), 1u);
    // The amount 7 and the stack index 1 are those of the stored intent, and the backpack slot is
    // addressed as {0xFFFE, 3, 0}.
    EXPECT_EQ(sent()[0], msg::ClientMessage(msg::MoveItem{far, msg::ItemId{kCoins}, 7, 1, {0xFFFE, 3, 0}}));
    // The pending action is removed once carried out, or the next frame next to the tile would
    // send the move again; the walk target goes with it.
    EXPECT_FALSE(app.world().resource<intent::PendingWalkAction>());
    EXPECT_FALSE(app.world().resource<player::pathfinding::AutoWalkTarget>());
    EXPECT_EQ(log, std::vector<std::string>{"drag ended"}) << "a move carried out ends the drag";
}

TEST_F(Interaction, ANewWalkDropsTheOlderPendingAction) {
    const Position far{104, 100, 7};
    put(far, {item(kGround), item(kStone)});
    // The stone is out of reach, so this sends nothing and leaves a pending action for the walk
    // below to replace.
    app.world().trigger(intent::InteractionIntent{intent::Use{msg::ItemId{kStone}, intent::OnTile{far, 1}, {}}});
    ASSERT_TRUE(app.world().resource<intent::PendingWalkAction>());
    app.world().trigger(intent::InteractionIntent{intent::WalkTo{{100, 103, 7}}});
    // A new walk means the player has changed course. If the old action stayed, it could fire
    // later when the player merely happened to pass the stone.
    EXPECT_FALSE(app.world().resource<intent::PendingWalkAction>());
    EXPECT_EQ(app.world().resource<player::pathfinding::AutoWalkTarget>()->target, (Position{100, 103, 7}));
    app.res<player::movement::MovementQueue>().steps.clear();
    // One tile from the stone with no steps left, which is just where the pending use would have
    // fired had it been kept.
    app.world().insert(player, Position{103, 100, 7});
    app.frame();
    EXPECT_TRUE(sent().empty()) << "the dropped use never fires, even next to its tile";
}

TEST_F(Interaction, UseWithReachRulesAndTheRefusal) {
    // Seen from a, which is next to the player, b_near is two tiles off and b_far three. Two apart
    // still leaves a tile between them that touches both; three apart leaves none.
    const Position a{101, 100, 7}, b_near{103, 100, 7}, b_far{104, 100, 7}, upstairs{101, 100, 6};
    struct Case {
        const char* name;
        intent::UseWith with;
        bool sent_at_once;
        bool refused;
        std::optional<Position> walk_target;
    };
    // The item used on is a fixed stone and no creature is named, so the cases differ only in the
    // item used and the two places.
    const auto use = [](std::uint16_t id, intent::ThingLocation from, intent::ThingLocation to) {
        return intent::UseWith{msg::ItemId{id}, msg::ItemId{kStone}, std::nullopt, from, to};
    };
    // No window is opened for container 1 in this test: the reach rules go by the kind of location
    // alone.
    const intent::ThingLocation backpack = intent::InContainer{msg::ContainerId{1}, 0};
    // From a container a rune is sent whatever the distance, while a rope needs a walk to the
    // target at x 104. Between two tiles, 101 and 103 lead to a walk towards 103, but 101 and 104
    // are refused. The pair on floor 6 is also just two apart, so it is the floor that refuses it.
    // Item 999 is not in the catalogue and follows the rope's rule.
    const Case cases[] = {
        {"a rune from the backpack on a far tile", use(kRune, backpack, intent::OnTile{b_far, 0}), true, false, {}},
        {"a rope from the backpack on a far tile", use(kRope, backpack, intent::OnTile{b_far, 0}), false, false, b_far},
        {"both tiles near", use(kRope, intent::OnTile{a, 0}, intent::OnTile{kHere, 0}), true, false, {}},
        {"A and B two apart", use(kRope, intent::OnTile{a, 0}, intent::OnTile{b_near, 0}), false, false, b_near},
        {"A and B three apart", use(kRope, intent::OnTile{a, 0}, intent::OnTile{b_far, 0}), false, true, {}},
        {"another floor", use(kRope, intent::OnTile{upstairs, 0}, intent::OnTile{{103, 100, 6}, 0}), false, true, {}},
        {"an unknown item counts as no rune", use(999, backpack, intent::OnTile{b_far, 0}), false, false, b_far},
    };
    for (const Case& c : cases) {
        // A walk left pending by the case before would otherwise be taken for the result of this
        // one.
        app.world().remove_resource<intent::PendingWalkAction>();
        const std::size_t before = sent().size();
        std::vector<std::string> denied;
        // The observer writes to a vector that lives for one round, so it is removed right after
        // the trigger, before that vector goes away.
        const auto watch = app.world().add_observer([&](engine::Trigger<network::events::ShowTextMessage> t) {
            denied.push_back(t->text);
        });
        app.world().trigger(intent::InteractionIntent{c.with});
        app.world().remove_observer(watch);
        // The three outcomes exclude each other: sent at once, refused with a text, or kept as a
        // pending walk. Each is checked in each case, so a refusal that also sends or walks fails.
        EXPECT_EQ(sent().size() - before, c.sent_at_once ? 1u : 0u) << c.name;
        EXPECT_EQ(denied, c.refused ? std::vector<std::string>{"There is no way."} : std::vector<std::string>{})
            << c.name;
        const auto* pending = app.world().resource<intent::PendingWalkAction>();
        EXPECT_EQ(pending ? std::optional(pending->target) : std::nullopt, c.walk_target) << c.name;
    }
}

// ---------------------------------------------------------------- drags and drops

TEST_F(Interaction, DropTargets) {
    // One tile for each rule: a surface made by the ground, a surface made by an item, no surface
    // at all, a surface with a bottom item on it, and a known tile with an empty stack.
    const Position floor_tile{101, 100, 7}, table{102, 100, 7}, plain{103, 100, 7}, walled{104, 100, 7},
        empty{105, 100, 7};
    put(floor_tile, {item(kFullbankGround), item(kCoins, 9)});
    put(table, {item(kGround), item(kTable)});
    put(plain, {item(kGround)});
    put(walled, {item(kFullbankGround), item(kBottomWall)});
    put(empty, {});
    // One item in three places leaves slots 1 and 2 free. The other container has both of its
    // places taken, with coins in the first, to show that a matching stack does not make room.
    const engine::Entity roomy = container(7, 3, {item(kStone)}, 3);
    const engine::Entity full = container(8, 2, {item(kCoins, 3), item(kStone)}, 4);
    // The dragged item is a parameter because the answer depends on it only for equipment; tiles
    // and containers in these cases take any of the items dragged.
    const auto target = [&](const core::items::SharedTileItem& it) {
        return hover::valid_drop_target(app.read<hover::MouseHoverState>(), app.read<map::storage::Map>(),
                                        app.world().query<const items::container::LootContainerUI&,
                                                          const game_ui::window::UiWindowRef&>(),
                                        *it);
    };
    using Loc = std::optional<intent::ThingLocation>;
    struct Case {
        const char* name;
        std::function<void()> hover;
        core::items::SharedTileItem dragged;
        Loc to;
    };
    // A drop on a tile is given as index 0 whatever the height of the stack, and a container drop
    // keeps the hovered slot 2 though slot 1 is free too. An equipment slot must match the item's
    // own slot; the item for both hands has a slot that is neither hand, and of the two hands the
    // left one takes it.
    const std::vector<Case> cases = {
        {"a tile with fullbank ground", [&] { hover_tile(floor_tile); }, item(kStone), intent::OnTile{floor_tile, 0}},
        {"a table on plain ground", [&] { hover_tile(table); }, item(kStone), intent::OnTile{table, 0}},
        {"no fullbank item", [&] { hover_tile(plain); }, item(kStone), Loc{}},
        {"a bottom item", [&] { hover_tile(walled); }, item(kStone), Loc{}},
        {"a tile without items", [&] { hover_tile(empty); }, item(kStone), Loc{}},
        {"an unknown tile", [&] { hover_tile({120, 120, 7}); }, item(kStone), Loc{}},
        {"a container with room, any slot", [&] { hover_container(roomy, 2); }, item(kStone),
         intent::InContainer{msg::ContainerId{7}, 2}},
        {"a full container, even on a stack", [&] { hover_container(full, 0); }, item(kCoins, 2), Loc{}},
        {"the helmet on the head", [&] { hover_equipment(msg::InventorySlot::Head); }, item(kHelmet),
         intent::InInventory{msg::InventorySlot::Head}},
        {"the helmet on the feet", [&] { hover_equipment(msg::InventorySlot::Feet); }, item(kHelmet), Loc{}},
        {"two hands on the left hand", [&] { hover_equipment(msg::InventorySlot::LeftHand); }, item(kSword2h),
         intent::InInventory{msg::InventorySlot::LeftHand}},
        {"two hands on the right hand", [&] { hover_equipment(msg::InventorySlot::RightHand); }, item(kSword2h),
         Loc{}},
        {"a stone has no slot", [&] { hover_equipment(msg::InventorySlot::Backpack); }, item(kStone), Loc{}},
        {"nothing hovered", [&] { hovered() = {}; }, item(kStone), Loc{}},
    };
    // The hover helpers reset the record, so the cases do not depend on their order.
    for (const Case& c : cases) {
        c.hover();
        EXPECT_EQ(target(c.dragged), c.to) << c.name;
    }
}

TEST_F(Interaction, TheEquipmentDropTestLogsItsReasoning) {
    // The capture must exist before the call, as it holds only what is logged during its life.
    test_support::LogCapture capture;
    hover_equipment(msg::InventorySlot::LeftHand);
    // The result is not needed here; the call is made for the lines it logs.
    hover::valid_drop_target(app.read<hover::MouseHoverState>(), app.read<map::storage::Map>(),
                             app.world().query<const items::container::LootContainerUI&,
                                               const game_ui::window::UiWindowRef&>(),
                             *item(kSword2h));
    const auto lines = texts(capture, "velmoran_client::player::interaction::hover");
    // Asserted before the lines are indexed, so a missing line ends the test here and is not read
    // past the end.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "valid_drop_target");
    // Only the start and the end of the hover text are compared, so the fields between them may
    // change. The position is (0, 0) and the tile None because hover_equipment resets the record.
    EXPECT_NE(lines[1].find("Hover: MouseHoverState { screen_position: (0, 0), tile_position: None"),
              std::string::npos)
        << lines[1];
    EXPECT_NE(lines[1].find("inventory_slot: Some(LeftHand) }"), std::string::npos) << lines[1];
    // The item's own slot stands first and the hovered one second. This pair is accepted although
    // the names differ.
    EXPECT_EQ(lines[2], "BothHands -> LeftHand");
}

TEST_F(Interaction, DragsFromTheMapIntoContainersAndTheEquipment) {
    const Position near{101, 100, 7}, table{102, 100, 7};
    // The ground is a surface, so this tile can be dropped on as well as dragged from; the case
    // that drops back onto it is then decided by source and target being the same.
    put(near, {item(kFullbankGround), item(kCoins, 9)});
    // The statue lies on top and cannot be moved, so a drag from this tile picks up nothing, not
    // even the table below.
    put(table, {item(kGround), item(kTable), item(kStatue)});
    const engine::Entity bag = container(7, 8, {item(kStone)}, 3);

    // Into the backpack window: the whole stack, from its stack index.
    hover_tile(near);
    // Slot 1 is the first free place in the bag, behind its one stone.
    drag([&] { hover_container(bag, 1); });
    EXPECT_EQ(log, (std::vector<std::string>{"drag started", "drag ended", "drag ended"}))
        << "the ghost shows, goes at the drop, and the move carried out says so again";
    ASSERT_EQ(sent().size(), 1u);
    // Amount 9 is the full count of the stack. Sending the move does not change the local map, so
    // the nine coins are still on the tile for the cases that follow.
    EXPECT_EQ(sent()[0], msg::ClientMessage(msg::MoveItem{near, msg::ItemId{kCoins}, 9, 1, {0xFFFF, 7, 1}}));
    EXPECT_TRUE(std::holds_alternative<mode::Idle>(interaction_mode().state));

    struct Case {
        const char* name;
        std::function<void()> from, to;
        engine::Vec2 travel;
        std::vector<KeyCode> keys;
        std::vector<std::string> log;
        std::size_t moves, splits;
    };
    // One "drag ended" comes from the drop and a second from a move that is carried out, so the
    // split has just one. Travel of half a pixel on each axis, about 0.7 in length, never starts
    // the drag, yet its end is still reported. One pixel to the left is enough, so the direction
    // does not matter. The statue raises no event at all, as nothing was picked up.
    const std::vector<Case> cases = {
        {"back onto the same tile", [&] { hover_tile(near); }, [&] { hover_tile(near); }, {0, 40}, {},
         {"drag started", "drag ended"}, 0, 0},
        {"half a pixel of travel", [&] { hover_tile(near); }, [&] { hover_container(bag, 1); }, {0.5f, -0.5f}, {},
         {"drag ended"}, 0, 0},
        {"one pixel left starts the drag", [&] { hover_tile(near); }, [&] { hover_container(bag, 2); }, {-1, 0}, {},
         {"drag started", "drag ended", "drag ended"}, 1, 0},
        {"a statue cannot move", [&] { hover_tile(table); }, [&] { hover_container(bag, 1); }, {40, 0}, {}, {}, 0,
         0},
        {"ctrl on a stack asks how many", [&] { hover_tile(near); }, [&] { hover_container(bag, 1); }, {40, 0},
         {KeyCode::ControlRight}, {"drag started", "drag ended"}, 0, 1},
    };
    for (const Case& c : cases) {
        log.clear();
        // Messages and split requests gather over the whole test, so the cases count from here;
        // the log is cleared instead because its exact content is compared.
        const std::size_t before = sent().size(), splits_before = splits.size();
        c.from();
        drag(c.to, c.travel, c.keys);
        EXPECT_EQ(log, c.log) << c.name;
        EXPECT_EQ(sent().size() - before, c.moves) << c.name;
        EXPECT_EQ(splits.size() - splits_before, c.splits) << c.name;
        // Whatever the outcome, the mode must be idle again, or the next gesture would be read as
        // part of this one.
        EXPECT_TRUE(std::holds_alternative<mode::Idle>(interaction_mode().state)) << c.name;
    }
    ASSERT_FALSE(splits.empty());
    // The last split came from the ctrl case: the dialog gets the drop target and the full stack
    // of 9, and no move is sent until an amount is chosen.
    EXPECT_EQ(splits.back().to, intent::ThingLocation(intent::InContainer{msg::ContainerId{7}, 1}));
    EXPECT_EQ(splits.back().item->data, 9);

    // Ctrl on a single coin moves it at once with amount 1.
    put(near, {item(kFullbankGround), item(kCoins, 1)});
    log.clear();
    hover_tile(near);
    drag([&] { hover_container(bag, 1); }, {40, 0}, {KeyCode::ControlLeft});
    EXPECT_EQ(sent().back(), msg::ClientMessage(msg::MoveItem{near, msg::ItemId{kCoins}, 1, 1, {0xFFFF, 7, 1}}));

    // A secondary drag, and any drag while targeting, start nothing.
    log.clear();
    // The first of two drags checked together: neither may leave even an end event, so one look at
    // the log after both is enough.
    hover_tile(near);
    drag([&] { hover_container(bag, 1); }, {40, 0}, {}, MouseButton::Right);
    // Set directly, as an open targeting would be left by an earlier use. The drag must neither
    // move a thing nor end this state.
    interaction_mode().state = mode::Targeting{mode::PickObject{1}};
    drag([&] { hover_container(bag, 1); });
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(interaction_mode().targeting()) << "a drag leaves targeting alone";
}

// A drag takes what was hovered when the button went down on the node it
// comes from, though the hover has moved on by the drag's start (a quick
// hand: the slot's Out came first); after a press on another node it takes
// what is hovered at its start.
TEST_F(Interaction, ADragTakesWhatWasHoveredAtThePressOnItsNode) {
    using engine::ui::Pointer;
    // Coins in slot 0 and a stone in slot 1, so the item in the message tells which of the two
    // hovers the drag used.
    const engine::Entity bag = container(7, 8, {item(kCoins, 5), item(kStone)}, 3);
    const engine::Entity loot = container(9, 4, {item(kFood)}, 4);
    // An entity with nothing on it; it serves only as a node other than the one the drag comes
    // from.
    const engine::Entity elsewhere = app.world().spawn();
    // The press names the node it happened on but is triggered at the root in both runs, so the
    // gesture code sees it either way and has to compare the nodes.
    const auto quick_drag = [&](engine::Entity pressed_on) {
        hover_container(bag, 0);
        app.world().trigger_at(Pointer<engine::ui::Pressed>{pressed_on, {300, 200}, {}}, root);
        // The pointer has already left slot 0 when the drag starts. If the source were read at the
        // start alone, the stone would be taken in both runs.
        hover_container(bag, 1);
        app.world().trigger_at(Pointer<engine::ui::DragStart>{root, {340, 200}, {}}, root);
        app.world().trigger_at(Pointer<engine::ui::Drag>{root, {340, 200}, {{}, {40, 0}, {40, 0}}}, root);
        hover_container(loot, 0);
        app.world().trigger_at(Pointer<engine::ui::DragEnd>{root, {340, 200}, {{}, {40, 0}}}, root);
    };
    // Pressed on the dragged node, the drag takes the coins of slot 0; pressed elsewhere, that
    // press does not count and the stone of slot 1 is taken.
    quick_drag(root);
    quick_drag(elsewhere);
    // Coins are sent with their count 5 and the stone with its data 0. The drop slot is occupied
    // by the food, but the container has room: one item in four places.
    EXPECT_EQ(sent(), (std::vector<msg::ClientMessage>{
                          msg::MoveItem{{0xFFFF, 7, 0}, msg::ItemId{kCoins}, 5, 0, {0xFFFF, 9, 0}},
                          msg::MoveItem{{0xFFFF, 7, 1}, msg::ItemId{kStone}, 0, 0, {0xFFFF, 9, 0}}}));
}

// ---------------------------------------------------------------- targeting mode

TEST_F(Interaction, UseWithTargetingEndsWhenItsSourceChangesOnTheServer) {
    const Position tile{101, 100, 7};
    const msg::ItemId rope{kRope};
    // Puts the mode into targeting with a rope from the given place, as if the player had just
    // used it there.
    const auto targeting = [&](intent::ThingLocation source) {
        interaction_mode().state = mode::Targeting{mode::UseWithPurpose{rope, source}};
    };
    struct Case {
        const char* name;
        intent::ThingLocation source;
        std::function<void()> event;
        bool stays;
    };
    // The returned function runs later, from the loop, so it captures by value: the items passed
    // in are temporaries that are gone by then.
    const auto tile_update = [&](msg::TileItems items) {
        return [=, this] { app.world().trigger(network::events::TileChanged{{tile, items}}); };
    };
    // The list is replaced by one with holes: ground at raw index 1 and the rope at raw index 3.
    // Skipping the empty entries makes them 0 and 1, so the rope still matches stack index 1.
    msg::TileItems gap = test_support::wire_tile({{kGround, 0}, {kRope, 0}});
    gap.items = {std::nullopt, msg::ItemEntry{msg::ItemId{kGround}, 0}, std::nullopt,
                 msg::ItemEntry{msg::ItemId{kRope}, 0}};
    // The source stays valid while the place it names still holds the same item id. With rope at 0
    // and stone at 1, index 1 no longer holds the rope and targeting ends, though a rope is still
    // on the tile. An update or closing of another place changes nothing, and a source given by id
    // has no place that could change.
    const std::vector<Case> cases = {
        {"same id at the index", intent::OnTile{tile, 1}, tile_update(test_support::wire_tile({{kGround, 0}, {kRope, 0}})),
         true},
        {"another item slid into the index", intent::OnTile{tile, 1},
         tile_update(test_support::wire_tile({{kRope, 0}, {kStone, 0}})), false},
        {"empty entries are not counted", intent::OnTile{tile, 1}, tile_update(gap), true},
        {"another tile", intent::OnTile{{102, 100, 7}, 1}, tile_update(test_support::wire_tile({})), true},
        {"container update keeps the slot",
         intent::InContainer{msg::ContainerId{7}, 1},
         [&] {
             app.world().trigger(network::events::UpdateContainer{
                 {msg::ContainerId{7}, {{msg::ItemId{kStone}, 0}, {rope, 0}}}});
         },
         true},
        {"container update shorter than the slot", intent::InContainer{msg::ContainerId{7}, 1},
         [&] { app.world().trigger(network::events::UpdateContainer{{msg::ContainerId{7}, {{rope, 0}}}}); }, false},
        {"container closed", intent::InContainer{msg::ContainerId{7}, 1},
         [&] { app.world().trigger(network::events::ContainerClosed{{msg::ContainerId{7}}}); }, false},
        {"another container closed", intent::InContainer{msg::ContainerId{7}, 1},
         [&] { app.world().trigger(network::events::ContainerClosed{{msg::ContainerId{8}}}); }, true},
        {"equipment emptied", intent::InInventory{msg::InventorySlot::RightHand},
         [&] {
             app.world().trigger(network::events::IventorySlotUpdated{{msg::InventorySlot::RightHand, std::nullopt}});
         },
         false},
        {"equipment with the same id", intent::InInventory{msg::InventorySlot::RightHand},
         [&] { app.world().trigger(network::events::IventorySlotUpdated{{msg::InventorySlot::RightHand, rope}}); },
         true},
        {"by id is never affected", intent::ById{},
         [&] { app.world().trigger(network::events::IventorySlotUpdated{{msg::InventorySlot::RightHand, std::nullopt}}); },
         true},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, since a case that ends targeting would otherwise decide the
        // next one.
        targeting(c.source);
        c.event();
        EXPECT_EQ(interaction_mode().targeting(), c.stays) << c.name;
    }
    interaction_mode().state = mode::Targeting{mode::CastAtTile{msg::SpellId{3}}};
    // The tile becomes empty, which would end a use with an item from it. A spell has no source
    // item, so there is nothing to lose.
    app.world().trigger(network::events::TileChanged{{tile, {}}});
    EXPECT_TRUE(interaction_mode().targeting()) << "spell targeting is not affected";
}

TEST_F(Interaction, TheCursorIsACrosshairWhileTargetingAndChangesOnlyOnAChange) {
    app.world().insert_resource(engine::window::PrimaryWindow{});
    const auto cursor = [&] { return app.read<engine::window::PrimaryWindow>().cursor_icon; };
    // Captured from before the first frame, so a line logged there, when nothing has changed yet,
    // would show up in the final comparison.
    test_support::LogCapture capture;
    app.frame();
    EXPECT_EQ(cursor(), engine::window::CursorIcon::Default);
    interaction_mode().state = mode::Targeting{mode::CastAtTile{msg::SpellId{3}}};
    app.frame();
    EXPECT_EQ(cursor(), engine::window::CursorIcon::Crosshair);
    // One kind of targeting follows another here: the purpose changes, but whether the player is
    // targeting does not.
    interaction_mode().state = mode::Targeting{mode::PickObject{2}};
    // A foreign icon serves as a marker. If the cursor were written in each frame it would turn
    // back into the crosshair, and icons set by other parts of the interface would be lost.
    app.res<engine::window::PrimaryWindow>().cursor_icon = engine::window::CursorIcon::RowResize;
    app.frame();
    EXPECT_EQ(cursor(), engine::window::CursorIcon::RowResize) << "no change of targeting: the cursor is left alone";
    interaction_mode().state = mode::Idle{};
    app.frame();
    EXPECT_EQ(cursor(), engine::window::CursorIcon::Default);
    // Four frames but two lines, one for each real change, with the state before it given as the
    // last active one.
    EXPECT_EQ(texts(capture, "velmoran_client::player::interaction::mode"),
              (std::vector<std::string>{"Is targeting: true. Last active: false",
                                        "Is targeting: false. Last active: true"}));
}

// A reader of client.log who keeps the lines under the program's root finds
// the interaction modules' lines there too.
TEST_F(Interaction, TheInteractionModulesLogUnderTheProgramsRoot) {
    // Each case makes its module log one known line. For the thing menu that is the line about a
    // copy that failed, which is what a copy leads to in this test app.
    const struct {
        const char* module;
        std::function<void()> act;
        const char* text;  // the start of the record it makes
    } cases[] = {
        {"mode",
         [&] {
             // The first frame still sees no targeting, so the second one has a change to report.
             app.frame();
             interaction_mode().state = mode::Targeting{mode::CastAtTile{msg::SpellId{3}}};
             app.frame();
         },
         "Is targeting: true"},
        {"hover",
         [&] {
             hover_equipment(msg::InventorySlot::Head);
             hover::valid_drop_target(app.read<hover::MouseHoverState>(), app.read<map::storage::Map>(),
                                      app.world().query<const items::container::LootContainerUI&,
                                                        const game_ui::window::UiWindowRef&>(),
                                      *item(kHelmet));
         },
         "valid_drop_target"},
        {"thing_menu", [&] { app.world().trigger(menu::CopyToClipboard{"Bob"}); }, "could not copy to the clipboard"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the lines of one module out of the check of the next.
        test_support::LogCapture capture;
        c.act();
        std::vector<std::string> targets;
        // Records are chosen by how their text starts and then judged by their target, so a line
        // logged under the wrong module is found and reported, not silently missed.
        for (const auto& record : capture.records())
            if (record.text.starts_with(c.text)) targets.push_back(record.target);
        EXPECT_EQ(targets, std::vector<std::string>{std::string("velmoran_client::player::interaction::") + c.module})
            << c.module;
    }
}

// ---------------------------------------------------------------- thing menu

std::vector<std::string> labels(const std::vector<menu::ThingMenuAction>& actions) {
    // Separators have no label of their own, so they are written as dashes and keep their place;
    // an index into this list is the row number that a pick sends.
    std::vector<std::string> out;
    for (const auto& a : actions)
        out.push_back(std::holds_alternative<menu::action::Separator>(a) ? "---" : menu::row_label(a));
    return out;
}

TEST(ThingMenuRows, ByThingCreatureAndTarget) {
    using K = intent::UseKind;
    const menu::ThingMenuAgent bob{"Bob", msg::AgentId{3}, false, msg::AgentKind::Player};
    const menu::ThingMenuAgent tobin{"Tobin", msg::AgentId{4}, false, msg::AgentKind::Npc};
    // The flag marks the player's own character, which is why this menu offers neither an attack
    // nor a message, though it is of the Player kind.
    const menu::ThingMenuAgent me{"Aldric", msg::AgentId{1}, true, msg::AgentKind::Player};
    const menu::ThingMenuAgent rat{"rat", msg::AgentId{2}, false, msg::AgentKind::Creature};
    using Rows = std::vector<std::string>;
    struct Case {
        std::optional<K> use;
        std::optional<menu::ThingMenuAgent> agent;
        std::optional<msg::AgentId> target;
        Rows rows;
    };
    // The use row appears when there is a way to use the thing. Attack is offered for other
    // players and creatures but not for the Npc, and a message for another player alone. With
    // target 2 the rat, whose id is 2, gets "Stop Attack"; with target 3 it gets "Attack". A group
    // without rows adds no separator.
    const Case cases[] = {
        {{}, {}, {}, {"Look"}},
        {K::Open, {}, {}, {"Look", "Open"}},
        {K::Use, {}, {}, {"Look", "Use"}},
        {K::UseWith, bob, {}, {"Look", "Use with ...", "---", "Attack", "Message to Bob", "---", "Copy Name"}},
        {{}, tobin, {}, {"Look", "---", "Copy Name"}},
        {{}, me, {}, {"Look", "---", "Copy Name"}},
        {{}, rat, msg::AgentId{2}, {"Look", "---", "Stop Attack", "---", "Copy Name"}},
        {{}, rat, msg::AgentId{3}, {"Look", "---", "Attack", "---", "Copy Name"}},
    };
    for (const Case& c : cases) EXPECT_EQ(labels(menu::menu_actions(c.use, c.agent, c.target)), c.rows);
}

TEST_F(Interaction, CtrlRightClickOpensTheMenuAndItsRowsAct) {
    // One tile has a usable item and will hold Bob; the other has an empty stack and will hold the
    // rat.
    const Position bob_tile{101, 100, 7}, bare{101, 101, 7};
    put(bob_tile, {item(kGround), item(kRope)});
    put(bare, {});
    creature(kBob, "Bob", msg::AgentKind::Player, bob_tile);
    creature(kRat, "rat", msg::AgentKind::Creature, bare);

    // The menu belongs to a thing, and a tile with an empty stack offers none, so the creature
    // alone does not bring it up.
    hover_tile(bare);
    click(MouseButton::Right, {KeyCode::ControlLeft});
    EXPECT_TRUE(menus.empty()) << "a creature on a tile without items opens no menu";

    hover_tile(bob_tile);
    click(MouseButton::Right, {KeyCode::ControlLeft});
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].agent, (menu::ThingMenuAgent{"Bob", kBob, false, msg::AgentKind::Player}));
    // The menu opens at the pointer, here the point used by both hover_tile and click.
    EXPECT_EQ(menus[0].screen_position, (std::array<float, 2>{300, 200}));
    // Takes the first menu found and returns copies, which stay usable after the entity is gone.
    // The failure is added without leaving, since a fatal assertion cannot be used in a function
    // that returns a value; hence the empty pair at the end.
    const auto open_menu = [&] {
        for (auto [e, m] : app.world().query<engine::Entity, const menu::ThingMenu&>()) return std::make_pair(e, m);
        ADD_FAILURE() << "no thing menu";
        return std::make_pair(engine::Entity::null(), menu::ThingMenu{});
    };
    auto [root_e, thing] = open_menu();
    EXPECT_EQ(labels(thing.actions),
              (std::vector<std::string>{"Look", "Use with ...", "---", "Attack", "Message to Bob", "---", "Copy Name"}));

    std::vector<std::string> copied;
    app.map.app.add_observer([&](engine::Trigger<menu::CopyToClipboard> c) { copied.push_back(c->text); });
    // Sends what the context menu sends when a row is chosen: the menu's entity and the row's
    // index, separators counted.
    const auto pick = [&](std::size_t row) {
        app.world().trigger(game_ui::context_menu::ContextMenuPicked{root_e, row});
    };
    // Rows 0, 3, 4 and 6 are look, attack, message and copy. Row 1 is left for last because it
    // starts targeting. The separator and the row past the end must do nothing, which the exact
    // lists below confirm.
    pick(0);
    pick(3);
    pick(4);
    pick(6);
    pick(2);   // a separator
    pick(42);  // no such row
    EXPECT_EQ(sent(), (std::vector<msg::ClientMessage>{msg::Look{bob_tile}, msg::SetTarget{kBob, 1},
                                                       msg::OpenPmChat{"Bob"}}));
    EXPECT_EQ(copied, std::vector<std::string>{"Bob"});
    // The rope is a multiuse item, so its row sends no message but enters the same targeting as a
    // right click would.
    pick(1);
    EXPECT_TRUE(interaction_mode().targeting()) << "use with ... waits for a target";

    // Bob leaves the view: his menu goes; a menu without a creature stays.
    app.world().trigger(network::events::RemoveAgent{{kBob}});
    // The menu is looked for only after a frame has run, which gives its removal time to take
    // effect.
    app.frame();
    EXPECT_FALSE(app.world().contains(root_e));
    put(bare, {item(kGround)});
    // The rat is taken off the map so that the hover finds no creature and the menu is opened for
    // the ground alone. The ground was put there first because an empty stack opens no menu.
    app.res<map::storage::Map>().remove_agent(kRat);
    // The use row picked above left targeting on, and a right click then would only end it and
    // open no menu.
    interaction_mode().state = mode::Idle{};
    hover_tile(bare);
    click(MouseButton::Right, {KeyCode::ControlLeft});
    app.frame();
    app.world().trigger(network::events::RemoveAgent{{kRat}});
    app.frame();
    // One menu remains: the second one survived the removal of a creature it did not name, and
    // Bob's is not counted any more.
    EXPECT_EQ((app.world().query<engine::Entity, engine::With<menu::ThingMenu>>().count()), 1u);
}

TEST_F(Interaction, StopAttackActsOnlyWhileTheTargetIsStillThatCreature) {
    const Position rat_tile{101, 100, 7};
    put(rat_tile, {item(kGround)});
    creature(kRat, "rat", msg::AgentKind::Creature, rat_tile);
    // The rat is already the target when the menu opens, so the row offered is "Stop Attack". The
    // 5 is the number of the last target change; the next one sent is one higher.
    app.res<player::target::CombatTarget>() = {kRat, 5};
    hover_tile(rat_tile);
    click(MouseButton::Right, {KeyCode::ControlLeft});
    // There is a single menu at this point, so the loop finds just that entity.
    engine::Entity root_e;
    for (auto [e, m] : app.world().query<engine::Entity, const menu::ThingMenu&>()) root_e = e;
    app.res<player::target::CombatTarget>() = {kBob, 6};  // changed elsewhere
    // The ground has no use, so the rows are look, separator and stop attack, the last at index 2.
    // The rows stay as they were at opening, so the pick has to compare the target again;
    // otherwise a stale menu would end the attack on Bob.
    app.world().trigger(game_ui::context_menu::ContextMenuPicked{root_e, 2});
    EXPECT_TRUE(sent().empty());
    // The target is the rat again, and the same row of the same menu now works: it clears the
    // target and sends 7 + 1 = 8.
    app.res<player::target::CombatTarget>() = {kRat, 7};
    app.world().trigger(game_ui::context_menu::ContextMenuPicked{root_e, 2});
    EXPECT_EQ(sent(), (std::vector<msg::ClientMessage>{msg::SetTarget{std::nullopt, 8}}));
}

}  // namespace
