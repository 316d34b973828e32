// The player's creature in the world: its arrival from the player's
// description, walking through the move queue with the server's answers as
// events (confirmation, correction, refusal, a stated position), the
// elevation and the game camera that follow it, and the Hovered marker.
#include "tests/agent/agent_app.hpp"

#include "src/core/spells/cooldowns.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/map/minimap.hpp"
#include "src/map/viewport.hpp"
#include "src/network/systems/systems.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/hover_feedback.hpp"
#include "src/player/interaction/hover.hpp"
#include "src/player/movement.hpp"
#include "src/player/pathfinding.hpp"
#include "src/player/plugin.hpp"

#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"

namespace {

using namespace agent_test;
namespace m = network::messages;
using player::movement::MovementQueue;

constexpr std::uint16_t kMe = 7;
// In the catalogue that SetUp installs, unlike item 999, so a description carrying it can be
// built.
constexpr std::uint16_t kSword = 20;

// Adds the player module to the creature tests' app and plays the server by triggering its events
// by hand. Messages sent and texts shown are collected in order, which lets a test check that
// something was not sent or said.
class Walking : public AgentApp {
public:
    using AgentApp::world;
    // The resources go in ahead of PlayerPlugin. The observers write into members of the fixture,
    // which outlive a single app: a test that sets up a second world must clear them itself.
    void extend(engine::App& app) override {
        app.insert_resource(game_ui::settings::Settings{});
        app.insert_resource(engine::input::ButtonInput<engine::input::KeyCode>{});
        app.insert_resource(core::spells::SpellBook{});
        app.insert_resource(core::spells::SpellCooldowns{});
        app.add_plugin(player::PlayerPlugin{});
        app.add_observer([this](engine::Trigger<network::systems::SendMessage> s) { sent.push_back(s->message); });
        app.add_observer([this](engine::Trigger<network::events::ShowTextMessage> s) { texts.push_back(s->text); });
        // The height of 1000 is there to be checked later: following the player may change x and y
        // but must leave z alone.
        camera = app.world().spawn(camera::GameCamera{}, engine::Transform::from_xyz(0, 0, 1000));
    }
    // The base builds the world first, since the catalogue is written into one of its resources.
    // The catalogue is then in place before any ground is laid.
    void SetUp() override {
        AgentApp::SetUp();
        auto& configs = res<core::items::ItemConfigs>();
        // HighGround differs from Ground by its elevation of 8, Wall is the one item that cannot
        // be walked on, and the sword has no flags at all.
        configs = test_support::item_catalogue({{Ground, {ItemFlag::IsGround}, std::nullopt, 150},
                                                {HighGround, {ItemFlag::IsGround}, 8, 150},
                                                {Wall, {ItemFlag::NotWalkable}},
                                                {kSword, {}}});
        lay_ground();
    }

    // The equipment slots stay unset; a test that needs equipment fills them in on the returned
    // value.
    network::events::SpawnPlayer description(Position at = {100, 100, 7}) {
        network::events::SpawnPlayer s;
        s.agent_id = AgentId{kMe};
        s.position = at;
        s.facing = Direction::South;
        s.name = "Aldric";
        s.health = {80, 120};
        s.mana = {30, 40};
        s.outfit = {m::OutfitId{Plain}, {1, 2, 3, 4}};
        s.speed = 220;
        s.capacity = 40000;
        return s;
    }
    engine::Entity me() { return entity(kMe); }
    // Gives the default entity if the description was not accepted, because the creature is looked
    // up by id afterwards.
    engine::Entity enter(Position at = {100, 100, 7}) {
        world().trigger(description(at));
        frame();
        return me();
    }
    MovementQueue& queue() { return res<MovementQueue>(); }
    // Plays the server confirming a step: the tile the player now stands on, and the strip of map
    // that came into view, if there is one. It runs no frame, so callers run one before they look
    // at the result.
    void ack(Position at, std::vector<m::FloorTiles> tiles = {}) {
        network::events::PlayerWalk w;
        w.position = at;
        w.tiles = std::move(tiles);
        world().trigger(w);
    }
    // Frames until the creature stands still (at most two seconds).
    void settle() {
        // Stops without complaint after 40 frames even if the creature is still moving, so callers
        // check where it stands afterwards.
        for (int i = 0; i < 40 && get<agent::movement::Moving>(me()); ++i) frame();
    }
    std::size_t players() { return world().query<engine::Entity, engine::With<player::components::Player>>().count(); }
    // A wall on `p`, in view and on the minimap.
    void wall(Position p) {
        // The tile has to reach both stores: a single step is checked against the map, while a
        // click-walk is planned on the minimap. A wall on only one of them would stop one kind of
        // walking and not the other.
        const auto wire = test_support::wire_tile({{Ground, 0}, {Wall, 0}});
        engine::CommandQueue queue;
        engine::Commands commands(world(), queue);
        map::minimap::record_tile(wire, p, res<map::storage::Map>(), res<core::items::ItemConfigs>(),
                                  res<map::minimap::MinimapData>(), commands);
        world().apply(queue);
    }
    engine::Vec2 camera_xy() {
        const auto& t = get<engine::Transform>(camera)->translation;
        return {t.x, t.y};
    }

    engine::Entity camera;
    std::vector<m::ClientMessage> sent;
    std::vector<std::string> texts;
};

// The first description has no equipment and the second carries a sword. Empty slots at the end
// therefore show that the second was ignored as a whole, not merged into the first.
TEST_F(Walking, TheDescriptionBuildsThePlayersCreatureAndEquipment) {
    auto d = description();
    d.inventory_right_hand = m::ItemId{kSword};
    const engine::Entity e = enter();
    world().trigger(d);  // a second description is ignored
    frame();
    ASSERT_EQ(me(), e);
    ASSERT_NE(get<player::components::Player>(e), nullptr);
    EXPECT_EQ(get<player::components::Player>(e)->id, AgentId{kMe});
    EXPECT_EQ(get<agent::movement::MoveQueue>(e), nullptr) << "the player walks by prediction";
    EXPECT_EQ(get<agent::components::Agent>(e)->kind, m::AgentKind::Player);
    EXPECT_EQ(*get<agent::components::Health>(e), (agent::components::Health{80, 120}));
    EXPECT_EQ(*get<agent::components::Mana>(e), (agent::components::Mana{30, 40}));
    EXPECT_EQ(position(e), (Position{100, 100, 7}));
    const auto& inventory = res<player::components::PlayerInventory>();
    EXPECT_EQ(inventory.capacity, 40000u);
    EXPECT_TRUE(inventory.slots.empty()) << "the second description changed nothing";
    EXPECT_EQ(players(), 1u);
}

// A description is taken completely or not at all. The bad item comes last in one row and after a
// good one in another, so slots already handled must not leave an inventory or a creature behind.
// The rows share one world, where leftovers of an earlier row would show up in the next.
TEST_F(Walking, ADescriptionTheCataloguesLackLeavesNothingBehind) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*spoil)(network::events::SpawnPlayer&);
    };
    const std::vector<Case> cases{
        {"unknown item in the last slot", [](auto& d) { d.inventory_trinket = m::ItemId{999}; }},
        {"unknown item among known ones",
         [](auto& d) {
             d.inventory_head = m::ItemId{kSword};
             d.inventory_chest = m::ItemId{999};
         }},
        {"unknown outfit", [](auto& d) { d.outfit.id = m::OutfitId{999}; }},
    };
    for (const Case& c : cases) {
        auto d = description();
        c.spoil(d);
        // Counted from zero for each row, so each bad description must be reported exactly once.
        outdated = 0;
        world().trigger(d);
        frame();
        EXPECT_EQ(outdated, 1) << c.what;
        // The default entity means that no creature was registered under the player's id.
        EXPECT_EQ(me(), engine::Entity{}) << c.what;
        EXPECT_EQ(players(), 0u) << c.what;
        EXPECT_FALSE(world().has_resource<player::components::PlayerInventory>()) << c.what;
    }
}

// The creature moves as soon as the step is asked for, while the view waits for the server's
// confirmation and the strip of tiles that comes with it.
TEST_F(Walking, AConfirmedStepMovesTheViewAndStoresTheStrip) {
    const engine::Entity e = enter();
    world().trigger(player::movement::MovePlayer{WalkDirection::North});
    frame();
    ASSERT_EQ(sent, std::vector<m::ClientMessage>{m::MovePlayer{WalkDirection::North}});
    EXPECT_EQ(position(e), (Position{100, 99, 7})) << "predicted at once";
    EXPECT_NE(get<agent::movement::Moving>(e), nullptr);

    // A step North brings in one row of 18 tiles. With the centre at (100, 99) it runs from x = 92
    // to x = 92 + 17 = 109 at y = 93. The single wall at index 0 shows which end the row is read
    // from: reversed, it would land on x = 109.
    std::vector<m::TileItems> row(18, test_support::wire_tile({{Ground, 0}}));
    row[0] = test_support::wire_tile({{Wall, 0}});
    ack({100, 99, 7}, {m::FloorTiles{7, row}});
    frame();
    EXPECT_EQ(res<map::viewport::ViewportCenter>().center, (Position{100, 99, 7}));
    EXPECT_FALSE(res<map::storage::Map>().is_walkable({92, 93, 7})) << "the new top row, from its west end";
    EXPECT_TRUE(res<map::storage::Map>().is_walkable({109, 93, 7}));
    EXPECT_FALSE(queue().pending_walk);
    settle();
    EXPECT_EQ(xy(e), rest_at({100, 99, 7}));
}

// Every case starts with a predicted step from (100, 100) to (100, 99), then gives a different
// answer. Whatever the answer, no walk may be left pending, or the player would go on waiting for
// a reply that has already come.
TEST_F(Walking, TheServersAnswersCorrectRefuseOrOverruleTheStep) {
    struct Case {
        const char* what;
        std::function<void(Walking&)> answer;
        Position rests_on;
        std::vector<m::ClientMessage> sent;
    };
    const Position here{100, 100, 7};
    // The distance is counted from the tile the step began on. Both (101, 100) and (100, 98) touch
    // the predicted tile, but the first is one tile from the start and is accepted, while the
    // second is two away and only prompts a question. In that case the creature stays on its
    // predicted tile until the server states a position, and a stated position is taken however
    // far off it is.
    const std::vector<Case> cases{
        {"confirmed elsewhere one step away: slides there", [](Walking& t) { t.ack({101, 100, 7}); }, {101, 100, 7},
         {m::MovePlayer{WalkDirection::North}}},
        {"confirmed two tiles away: asks where it is", [](Walking& t) { t.ack({100, 98, 7}); }, {100, 99, 7},
         {m::MovePlayer{WalkDirection::North}, m::GetPlayerPosition{}}},
        {"refused: back on the old tile", [](Walking& t) { t.world().trigger(network::events::PlayerWalkDenied{}); },
         here, {m::MovePlayer{WalkDirection::North}}},
        {"a stated position wins", [](Walking& t) {
             network::events::PlayerPosition p;
             p.position = {104, 103, 7};
             t.world().trigger(p);
         },
         {104, 103, 7}, {m::MovePlayer{WalkDirection::North}}},
    };
    for (const Case& c : cases) {
        // The new world replaces the old one, but the fixture's list of sent messages survives it
        // and has to be emptied by hand.
        SetUp();  // a fresh world per case
        sent.clear();
        const engine::Entity e = enter(here);
        world().trigger(player::movement::MovePlayer{WalkDirection::North});
        frame();
        c.answer(*this);
        // Lets the answer take effect before settle looks for a movement to wait for.
        frame();
        settle();
        EXPECT_EQ(position(e), c.rests_on) << c.what;
        EXPECT_EQ(xy(e), rest_at(c.rests_on)) << c.what;
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_FALSE(queue().pending_walk) << c.what;
    }
}

// A refusal during a click-walk leads to a new plan from the tile the player is put back on. The
// click-walk ends, with a text, only when the planner finds no path.
TEST_F(Walking, ARefusedClickWalkIsPlannedAgainOrGivenUp) {
    const engine::Entity e = enter();
    world().insert_resource(player::pathfinding::AutoWalkTarget{{100, 97, 7}});
    world().trigger(player::movement::MovePlayer{WalkDirection::North});  // drops the target again
    frame();
    // Inserted a second time because the step above, like any step the player asks for directly,
    // ended the click-walk.
    world().insert_resource(player::pathfinding::AutoWalkTarget{{100, 97, 7}});
    world().trigger(network::events::PlayerWalkDenied{});
    frame();
    EXPECT_FALSE(queue().steps.empty()) << "a new path from the tile the player is back on";
    settle();
    EXPECT_EQ(position(e), (Position{100, 100, 7}));
    EXPECT_TRUE(texts.empty());

    // The goal walled off on the minimap: no way.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) wall({static_cast<std::uint16_t>(100 + dx), static_cast<std::uint16_t>(97 + dy), 7});
    // Sets up a second refusal by hand, as if a step to (100, 99) had been sent and was still
    // unanswered. The click-walk target is still in place from the first half, but all eight tiles
    // around (100, 97) are now walls, so the open goal cannot be reached.
    queue().steps.clear();
    queue().pending_walk = WalkDirection::North;
    queue().pending_target = Position{100, 99, 7};
    world().trigger(network::events::PlayerWalkDenied{});
    frame();
    EXPECT_TRUE(queue().steps.empty());
    EXPECT_FALSE(world().has_resource<player::pathfinding::AutoWalkTarget>());
    EXPECT_EQ(texts, std::vector<std::string>{"There is no way."});
}

// The client checks the map itself, so the refusal needs no answer from the server: no message
// goes out, the player reads why, and the creature does not move even for a moment.
TEST_F(Walking, AWallIsRefusedBeforeAnythingIsSent) {
    put({101, 100, 7}, {Ground, Wall});
    const engine::Entity e = enter();
    world().trigger(player::movement::MovePlayer{WalkDirection::East});
    frame();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(texts, std::vector<std::string>{"You can't go there"});
    EXPECT_EQ(position(e), (Position{100, 100, 7}));
}

// A creature is drawn shifted by the elevation of its tile, and the camera must not take over that
// shift. Walking from flat ground onto a tile of elevation 8 would otherwise leave the camera off
// the tile's centre.
TEST_F(Walking, TheCameraFollowsTheTileWhateverItsElevation) {
    put({101, 100, 7}, {HighGround});
    const engine::Entity e = enter();
    const engine::Vec2 start = camera_xy();
    // The centre of tile (100, 100): 32 * 100 + 16 = 3216 across and the same distance down, which
    // is negative.
    EXPECT_EQ(start, (engine::Vec2{32 * 100 + 16, -32 * 100 - 16}));
    world().trigger(player::movement::MovePlayer{WalkDirection::East});
    std::vector<float> elevations;
    for (int i = 0; i < 10; ++i) {
        frame();
        elevations.push_back(res<player::movement::PlayerElevation>().value);
        const float x = camera_xy().x;
        // The camera may be anywhere between the two tile centres, x = 3216 to 3248, but must not
        // overshoot either of them during the step.
        EXPECT_TRUE(x >= start.x && x <= start.x + 32) << "the camera slides along with the step";
    }
    // The elevation switches in the course of the step, not at its start, so the first frame still
    // has 0 and the last of the ten has 8.
    EXPECT_EQ(elevations.front(), 0) << "the start tile until half way";
    EXPECT_EQ(elevations.back(), 8);
    EXPECT_EQ(camera_xy(), (engine::Vec2{32 * 101 + 16, -32 * 100 - 16})) << "elevation taken off again";
    EXPECT_EQ(get<engine::Transform>(camera)->translation.z, 1000);
    EXPECT_EQ(xy(e), rest_at({101, 100, 7}, 8));
}

TEST_F(Walking, HoveredFollowsTheCreatureUnderThePointer) {
    enter();
    const engine::Entity a = spawn(30, {102, 100, 7});
    const engine::Entity b = spawn(31, {103, 100, 7});
    // Collects every creature with the marker, so a list of one shows both that the new creature
    // has it and that the previous one lost it.
    const auto hovered = [&] {
        std::vector<engine::Entity> out;
        for (engine::Entity e : world().query<engine::Entity, engine::With<agent::components::Hovered>>()) out.push_back(e);
        return out;
    };
    using Hover = player::interaction::hover::MouseHoverState;
    res<Hover>().agent = AgentId{30};
    frame();
    EXPECT_EQ(hovered(), std::vector<engine::Entity>{a});
    res<Hover>().agent = AgentId{31};
    frame();
    EXPECT_EQ(hovered(), std::vector<engine::Entity>{b});
    // An id with no creature behind it must clear the marker, not leave it on the creature hovered
    // before.
    res<Hover>().agent = AgentId{99};  // gone from the map
    frame();
    EXPECT_TRUE(hovered().empty());
}

}  // namespace
