// Creatures on the map drawn offscreen from the sample pack, as a player
// sees them: outfits in their colours with names and health bars over them
// (drawn by a camera on the plates' layer over the world camera), one of
// them half way between two tiles, and one stepping past the corner of the
// house drawn behind the wall it crosses.
#include "tests/map/scene/map_scene.hpp"

#include "src/shared/agent/components.hpp"
#include "src/agent/instancing.hpp"
#include "src/agent/plugin.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "text_outline/plugin.hpp"

#include "engine/text/plugin.hpp"
#include "engine/time/time.hpp"

namespace {

using namespace map_scene;
using network::messages::AgentId;
using network::messages::WalkDirection;

// Sample pack outfits.
enum : std::uint16_t { Citizen = 1, Knight = 2, Goblin = 4 };

class CreatureScene : public MapScene {
protected:
    void add_plugins() override {
        app.add_plugin(engine::text::TextPlugin{});
        app.add_plugin(text_outline::TextOutlinePlugin{});
        app.add_plugin(agent::AgentPlugin{});
        game_ui::assets::GameUiAssets ui;
        ui.font = world().resource_mut<engine::asset::AssetServer>()->edit().load<engine::asset::FontAsset>(
            "fonts/Verdana.ttf");
        app.insert_resource(std::move(ui));
        // The clock stands still unless a test moves it.
        app.insert_resource(engine::TimeUpdateStrategy{engine::Seconds{0.0}});
    }

    void SetUp() override {
        MapScene::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The plates' camera, drawn over the world with the same view.
        engine::render::Camera2d camera;
        camera.order = 1;
        camera.clear = engine::render::ClearMode::None;
        engine::render::OrthographicProjection projection;
        projection.width = 480;
        projection.height = 352;
        projection.near = -map::draw_order::kDepthBound;
        projection.far = map::draw_order::kDepthBound;
        hud_camera = world().spawn(camera, projection, engine::Transform{},
                                   engine::render::RenderLayers::layer(agent::instancing::kHudLayer));
    }

    void look_at(Position p) {
        stand_at(p);
        world().get_mut<engine::Transform>(hud_camera)->edit().translation = {camera_at.x, camera_at.y, 0};
    }

    void spawn(std::uint16_t id, std::uint16_t outfit, network::messages::OutfitColors colors, Position at,
               std::string name, std::uint32_t health) {
        network::events::SpawnAgent s;
        s.agent_id = AgentId{id};
        s.outfit = {network::messages::OutfitId{outfit}, colors};
        s.position = at;
        s.facing = network::messages::Direction::South;
        s.name = std::move(name);
        s.health = health;
        s.speed = 220;
        s.kind = network::messages::AgentKind::Creature;
        world().trigger(s);
    }
    void step(std::uint16_t id, Position from, WalkDirection d) {
        network::events::MoveAgent m;
        m.agent_id = AgentId{id};
        m.from = from;
        m.direction = d;
        world().trigger(m);
    }
    // One frame of `seconds` of game time.
    void advance(double seconds) {
        world().resource_mut<engine::TimeUpdateStrategy>()->edit().manual = engine::Seconds{seconds};
        app.update();
        world().resource_mut<engine::TimeUpdateStrategy>()->edit().manual = engine::Seconds{0.0};
    }

    engine::Entity hud_camera;
};

TEST_F(CreatureScene, OutfitsNamesAndBarsOneMidStepAndOneBehindAWall) {
    const Position center{100, 101, 7};
    describe(center);
    look_at(center);
    spawn(1, Citizen, {0, 86, 68, 100}, {101, 103, 7}, "Aldric", 100);
    spawn(2, Knight, {10, 120, 30, 6}, {103, 103, 7}, "Sir Mira", 45);
    spawn(3, Goblin, {19, 21, 38, 76}, {98, 104, 7}, "Goblin", 20);
    spawn(4, Goblin, {19, 21, 38, 76}, {95, 97, 7}, "Goblin", 100);
    settle();
    // Half way through a 300 ms step each: east along the grass, and
    // north-east past the house's north-west corner, whose wall (96, 97)
    // the goblin is then drawn over.
    step(3, {98, 104, 7}, WalkDirection::East);
    step(4, {95, 97, 7}, WalkDirection::NorthEast);
    advance(0.15);
    settle();
    const auto image = shot("creatures_on_the_map.png");

    // Health bars above the creatures, from the tile's top-left corner:
    // full green for Aldric, orange for the knight at 45 %, red for the
    // goblin at 20 % carried half a tile east.
    const auto bar = [&](Position p, float dx, float along) {
        return at(image, 32.0f * p.x - (224 - 32 * p.z) + dx + 1.5f + along, (224 - 32 * p.z) - 32.0f * p.y + 2.0f);
    };
    const Rgba green = bar({101, 103, 7}, 0, 20);
    EXPECT_TRUE(green[1] > 120 && green[0] < 60) << green[0] << " " << green[1] << " " << green[2];
    const Rgba orange = bar({103, 103, 7}, 0, 6);
    EXPECT_TRUE(orange[0] > 200 && orange[1] > 80 && orange[1] < 200 && orange[2] < 60);
    EXPECT_FALSE(bar({103, 103, 7}, 0, 20)[0] > 200) << "the knight's bar ends at 45 %";
    EXPECT_TRUE(reddish(bar({98, 104, 7}, 16, 2))) << "the goblin's plate moved with it, half a tile";

    // The wall of (96, 97) covers the goblin's quarter on it, while its
    // other quarters show over the grass.
    EXPECT_TRUE(greyish(at(image, 32 * 96 + 4, -32 * 97 - 4)));
}

}  // namespace
