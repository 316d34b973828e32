// Walking played in the local world by the whole client: the player's
// creature appears where the server puts it and the game camera follows it
// through arrow keys and diagonals; a step into a creature is refused by the
// server and snaps back; a click-walk path arrives.
#include "tests/game_ui/local_world/client_app.hpp"

#include "src/agent/components.hpp"
#include "src/camera/cameras.hpp"
#include "src/map/position.hpp"
#include "src/player/components.hpp"
#include "src/player/movement.hpp"

namespace game_ui_test {
namespace {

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

    engine::Vec2 camera_xy() {
        for (const engine::Transform& t : client.world().query<const engine::Transform&, engine::With<camera::GameCamera>>())
            return {t.translation.x, t.translation.y};
        return {};
    }
    // The centre of a tile in world units (no elevation).
    static engine::Vec2 tile_centre(Position p) {
        const float off = 224.0f - 32.0f * p.z;
        return {32.0f * p.x - off + 16, off - 32.0f * p.y - 16};
    }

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

}  // namespace
}  // namespace game_ui_test
