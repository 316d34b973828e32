// Walking played in the local world by the whole client: the player's
// creature appears where the server puts it and the game camera follows it
// through arrow keys and diagonals; a step into a creature is refused by the
// server and snaps back; a click on a tile in view walks there through the
// pointer, and a walk planned to a tile beyond the view arrives.
#include "tests/game_ui/local_world/client_app.hpp"

#include "src/shared/agent/components.hpp"
#include "src/camera/cameras.hpp"
#include "src/map/position.hpp"
#include "src/shared/player/components.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/player/movement.hpp"
#include "src/player/pathfinding.hpp"
#include "src/player/steps.hpp"
#include "src/map/minimap.hpp"

namespace game_ui_test {
namespace {

using agent::movement::Moving;

using map::position::Position;
const std::filesystem::path kAssets = std::filesystem::path(VELMORAN_SOURCE_DIR) / "assets";

class WalkPlayed : public testing::Test {
protected:
    std::optional<Position> player_position() {
        for (auto [e, p] : client.world().query<Entity, const Position&>()) {
            if (client.world().get<player::components::Player>(e)) return p;
        }
        return std::nullopt;
    }

    // Frames until the player stands still with nothing queued or awaiting
    // an answer.
    bool idle() {
        return client.update_until([&] {
            const auto& q = *client.world().resource<player::movement::MovementQueue>();
            const bool moving = [&] {
                for (auto [e, p] : client.world().query<Entity, const Position&>())
                    if (client.world().get<player::components::Player>(e))
                        return client.world().get<agent::movement::Moving>(e) != nullptr;
                return false;
            }();
            return !moving && q.steps.empty() && !q.pending_walk;
        });
    }
    // One key stroke, then frames until the step is over.
    void stroke(KeyCode key) {
        client.keys({key});
        ASSERT_TRUE(idle());
    }
    // The walk messages the server received, in order.
    std::vector<m::WalkDirection> walks_received() {
        std::vector<m::WalkDirection> out;
        for (const auto& record : world.connections())
            for (const auto& message : record.received)
                if (const auto* walk = std::get_if<m::MovePlayer>(&message)) out.push_back(walk->direction);
        return out;
    }
    std::size_t received(const m::ClientMessage& wanted) {
        std::size_t n = 0;
        for (const auto& record : world.connections())
            n += std::count(record.received.begin(), record.received.end(), wanted);
        return n;
    }
    // What a click on a tile does (AClickOnATileWalksThereAlongAPath clicks
    // one in view), for a goal beyond the view: the path over the explored
    // minimap into the move queue, the target kept for re-planning after a
    // refusal.
    // True once the player stands still on the goal; a walk that stops
    // early (a step onto a tile found blocked only on arrival) is not one.
    bool click_walk(Position goal) {
        const auto path = player::pathfinding::path_to_tile(
            *player_position(), goal, *client.world().resource<map::minimap::MinimapData>());
        if (!path) return false;
        client.world().insert_resource(player::pathfinding::AutoWalkTarget{goal});
        player::movement::queue_path(client.world().resource_mut<player::movement::MovementQueue>()->edit(), *path);
        return idle() && player_position() == goal;
    }
    engine::Vec2 camera_xy() { return client.camera_xy(); }
    static engine::Vec2 tile_centre(Position p) { return LocalWorldClient::tile_centre(p); }

    test_support::TempDir dir;
    local_world::LocalWorld world{{.folder = dir.path(), .assets = kAssets, .world = {.seed = 3, .wander = false}}};
    LocalWorldClient client{world};
};

TEST_F(WalkPlayed, TheGameViewIsCentredOnThePlayerWhereTheServerPutsIt) {
    ASSERT_TRUE(client.enter_game());
    client.frames(3);
    const Position start = world.landmarks().start;
    ASSERT_EQ(player_position(), start);
    EXPECT_EQ(camera_xy(), tile_centre(start));
    client.screenshot("player_local_world_start.png");
}

TEST_F(WalkPlayed, KeysWalkARefusedStepSnapsBackAndAFarWalkArrives) {
    ASSERT_TRUE(client.enter_game());
    const Position start = world.landmarks().start;
    ASSERT_EQ(player_position(), start);

    // Arrow keys and the diagonal keys: each step predicted, confirmed, and
    // the camera on the new tile.
    struct Stroke {
        KeyCode key;
        m::WalkDirection direction;
    };
    const std::vector<Stroke> strokes{{KeyCode::Right, m::WalkDirection::East},
                                      {KeyCode::Down, m::WalkDirection::South},
                                      {KeyCode::C, m::WalkDirection::SouthEast},
                                      {KeyCode::Z, m::WalkDirection::SouthWest},
                                      {KeyCode::E, m::WalkDirection::NorthEast}};
    Position expected = start;
    std::vector<m::WalkDirection> sent;
    for (const Stroke& s : strokes) {
        stroke(s.key);
        expected = player::steps::moved(expected, s.direction);
        sent.push_back(s.direction);
        ASSERT_EQ(player_position(), expected) << static_cast<int>(s.direction);
        EXPECT_EQ(camera_xy(), tile_centre(expected));
        EXPECT_EQ(client.world().resource<map::viewport::ViewportCenter>()->center, expected);
    }
    EXPECT_EQ(walks_received(), sent);
    client.screenshot("player_walked_by_keys.png");

    // Next to the merchant, then a step into him: the client thinks the
    // tile walkable, the server refuses, the player snaps back.
    const Position merchant = world.landmarks().merchant;
    const auto to_merchant = player::pathfinding::path_next_to(
        *player_position(), merchant, *client.world().resource<map::minimap::MinimapData>());
    ASSERT_TRUE(to_merchant);
    player::movement::queue_path(client.world().resource_mut<player::movement::MovementQueue>()->edit(),
                                 *to_merchant);
    ASSERT_TRUE(idle());
    const Position beside = *player_position();
    ASSERT_EQ(std::max(std::abs(beside.x - merchant.x), std::abs(beside.y - merchant.y)), 1);
    const auto into = player::steps::direction_of(merchant.x - beside.x, merchant.y - beside.y);
    const std::map<m::WalkDirection, KeyCode> key_of{
        {m::WalkDirection::North, KeyCode::Up},        {m::WalkDirection::South, KeyCode::Down},
        {m::WalkDirection::East, KeyCode::Right},      {m::WalkDirection::West, KeyCode::Left},
        {m::WalkDirection::NorthEast, KeyCode::E},     {m::WalkDirection::NorthWest, KeyCode::Q},
        {m::WalkDirection::SouthEast, KeyCode::C},     {m::WalkDirection::SouthWest, KeyCode::Z}};
    const std::size_t walks_before = walks_received().size();
    stroke(key_of.at(*into));
    EXPECT_EQ(walks_received().size(), walks_before + 1) << "the step was sent";
    EXPECT_EQ(player_position(), beside) << "refused and rolled back";
    EXPECT_EQ(camera_xy(), tile_centre(beside));
    client.screenshot("player_refused_by_the_merchant.png");

    // A walk towards the creatures' meadow, beyond the view. The path prefers tiles
    // nobody has seen (they cost least), so it may run into the pond north
    // of the meadow, where the walk stops ("You can't go there"); a second
    // plan from there, over what is explored by then, arrives.
    const Position meadow = world.landmarks().creature_spawns.at(0);
    const Position goal{static_cast<std::uint16_t>(meadow.x - 3), meadow.y, meadow.z};
    int plans = 1;
    while (!click_walk(goal) && plans < 3) ++plans;
    ASSERT_EQ(player_position(), goal) << plans << " plans";
    EXPECT_EQ(camera_xy(), tile_centre(goal));
    EXPECT_EQ(received(m::GetPlayerPosition{}), 0u) << "every step explained";
    client.frames(5);
    client.screenshot("player_walked_to_the_creatures.png");
}

TEST_F(WalkPlayed, AClickOnATileWalksThereAlongAPath) {
    ASSERT_TRUE(client.enter_game());
    client.frames(3);
    const Position start = *player_position();
    // Four tiles east, three south, in view: round the corner of the road.
    const Position goal{static_cast<std::uint16_t>(start.x + 4), static_cast<std::uint16_t>(start.y + 3), start.z};
    client.click_at(client.on_screen(goal));
    ASSERT_TRUE(client.update_until([&] { return player_position() == goal; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(camera_xy(), tile_centre(goal));
    const auto walks = walks_received();
    EXPECT_GE(walks.size(), 4u) << "at least the diagonal distance";
    Position walked = start;
    for (const auto d : walks) walked = player::steps::moved(walked, d);
    EXPECT_EQ(walked, goal) << "the steps the server received lead to the goal";
    client.screenshot("player_walked_by_a_click.png");
}

}  // namespace
}  // namespace game_ui_test
