// The cameras and images made at start-up, headless: what is spawned, and
// which camera's draw list each render layer reaches.
#include "src/camera/cameras.hpp"
#include "src/shared/overlay/hud.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace camera {
namespace {

using engine::Entity;
using engine::render::Camera2d;
using engine::render::ClearMode;
using engine::render::Image;
using engine::render::OrthographicProjection;
using engine::render::RenderLayers;

// Copies the entities with Marker out of a query made for this call, so the result is a snapshot:
// spawning or despawning afterwards does not change it.
template <class Marker>
std::vector<Entity> marked(engine::World& world) {
    engine::QueryState state;
    std::vector<Entity> out;
    for (Entity e : engine::Query<Entity, engine::With<Marker>>(world, state, 0, world.change_tick())) out.push_back(e);
    return out;
}

// Gives the single entity with Marker. A missing or doubled marker is recorded with EXPECT, since
// gtest's ASSERT macros need a function returning void, so the caller runs on: with Entity::null()
// when none was found, with the first one when there were several.
template <class Marker>
Entity only(engine::World& world) {
    const auto found = marked<Marker>(world);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? Entity::null() : found.front();
}

// Both start-up systems in the order given, on a headless renderer.
class CamerasTest : public testing::TestWithParam<bool> {
protected:
    // Sets up the renderer without a window and adds the two start-up systems in the order the
    // parameter picks. Neither system may rely on the other having run, because the same
    // expectations hold for both orders.
    void SetUp() override {
        app.add_plugin(engine::asset::AssetPlugin{VELMORAN_SOURCE_DIR});
        app.add_plugin(engine::TransformPlugin{});
        app.add_plugin(engine::render::RenderPlugin{});
        const bool ui_first = GetParam();
        if (ui_first) {
            app.add_systems(engine::Startup, &spawn_ui_camera);
            app.add_systems(engine::Startup, &spawn_game_camera);
        } else {
            app.add_systems(engine::Startup, &spawn_game_camera);
            app.add_systems(engine::Startup, &spawn_ui_camera);
        }
        // One update runs the start-up systems. The depth test reads GlobalTransform right after
        // it, so transforms must be propagated within this same update.
        app.update();
    }
    engine::World& w() { return app.world(); }
    // Looks an image up by handle. The fallback is static because the function returns a
    // reference, which would dangle if it named a local; a failed lookup thus gives a default
    // Image and the test continues after the recorded failure.
    const Image& image_of(const engine::asset::Handle<Image>& h) {
        const Image* image = w().resource<engine::asset::Assets<Image>>()->get(h);
        EXPECT_NE(image, nullptr);
        static const Image none;
        return image ? *image : none;
    }

    engine::App app;
};

TEST_P(CamerasTest, ThreeCamerasInTheirOrderWithTheirTargetsAndLayers) {
    const Entity ui = only<engine::ui::UiCamera>(w());
    const Entity game = only<GameCamera>(w());
    const Entity hud = only<HudCamera>(w());
    // The three marker lookups would not notice an additional camera without a marker; the total
    // count does.
    EXPECT_EQ(marked<Camera2d>(w()).size(), 3u);

    const auto& ui_camera = *w().get<Camera2d>(ui);
    // Orders run -1 for the HUD, 0 for the game and 1 for the interface, so both offscreen images
    // are drawn before the window. The interface camera is the one that clears nothing.
    EXPECT_EQ(ui_camera.order, 1);
    EXPECT_EQ(ui_camera.clear, ClearMode::None);
    EXPECT_TRUE(ui_camera.target.is_window());
    EXPECT_EQ(*w().get<RenderLayers>(ui), RenderLayers::layer(1));

    const auto* textures = w().resource<GameRenderTexture>();
    const auto* hud_textures = w().resource<HudRenderTexture>();
    ASSERT_NE(textures, nullptr);
    ASSERT_NE(hud_textures, nullptr);

    const auto& game_camera = *w().get<Camera2d>(game);
    EXPECT_EQ(game_camera.order, 0);
    EXPECT_EQ(game_camera.clear, ClearMode::Color);
    EXPECT_EQ(game_camera.target.image, textures->image);
    EXPECT_EQ(game_camera.target_scale_factor, 1.0f);
    EXPECT_FALSE(w().has<RenderLayers>(game));  // layer 0
    EXPECT_EQ(*w().get<engine::Transform>(game), engine::Transform{});

    const auto& hud_camera = *w().get<Camera2d>(hud);
    EXPECT_EQ(hud_camera.order, -1);
    EXPECT_EQ(hud_camera.clear, ClearMode::Transparent);
    EXPECT_EQ(hud_camera.clear_color.a, 0.0f);
    EXPECT_EQ(hud_camera.target.image, hud_textures->image);
    EXPECT_EQ(hud_camera.target_scale_factor, 1.0f);
    EXPECT_EQ(*w().get<RenderLayers>(hud), RenderLayers::layer(2));
    // ASSERT stops the test here when the parent is absent, as the next line dereferences it.
    // Parented to the game camera with an identity transform, the HUD camera goes wherever the
    // game camera goes.
    ASSERT_TRUE(w().has<engine::Parent>(hud));
    EXPECT_EQ(w().get<engine::Parent>(hud)->get(), game);
    EXPECT_EQ(*w().get<engine::Transform>(hud), engine::Transform{});

    struct Expected {
        Entity camera;
        float near, far;
    };
    // The HUD camera shares the far plane but reaches further in front: 9732128 is 2 × 4866064,
    // twice the z of the viewport text root. These whole numbers lie below 2^24 = 16777216, so a
    // float holds them exactly and EXPECT_EQ can compare them.
    for (const auto& [camera, near, far] : {Expected{game, -4866048, 4866048}, Expected{hud, -9732128, 4866048}}) {
        const auto& p = *w().get<OrthographicProjection>(camera);
        // 480 × 352 units are half of the game image's 960 × 704 pixels, which gives two pixels
        // per unit. With the origin at 0.5, 0.5 the view spans x -240..240 and y -176..176 around
        // the camera.
        EXPECT_EQ(p.width, 480.0f);
        EXPECT_EQ(p.height, 352.0f);
        EXPECT_EQ(p.near, near);
        EXPECT_EQ(p.far, far);
        EXPECT_EQ(p.viewport_origin, (engine::Vec2{0.5f, 0.5f}));
        EXPECT_EQ(p.scale, 1.0f);
    }
}

TEST_P(CamerasTest, ImagesStartZeroWithTheirSizesAndSamplers) {
    using engine::render::gl::Filter;
    const Image& game = image_of(w().resource<GameRenderTexture>()->image);
    EXPECT_EQ(game.width(), 960);
    EXPECT_EQ(game.height(), 704);
    ASSERT_TRUE(game.sampler);
    EXPECT_EQ(*game.sampler, engine::render::gl::SamplerDesc::linear());

    // The HUD image begins as a single pixel, a valid size to draw into until the viewport's size
    // is known.
    const Image& hud = image_of(w().resource<HudRenderTexture>()->image);
    EXPECT_EQ(hud.width(), 1);
    EXPECT_EQ(hud.height(), 1);
    ASSERT_TRUE(hud.sampler);
    EXPECT_EQ(*hud.sampler, engine::render::gl::SamplerDesc::nearest());
    // Headless, the CPU pixels stay: all zero, so transparent before the
    // viewport has been laid out.
    for (const Image* image : {&game, &hud})
        EXPECT_TRUE(std::all_of(image->pixels().begin(), image->pixels().end(), [](auto b) { return b == 0; }));
}

TEST_P(CamerasTest, ViewportTextRootSitsAboveTheHudCameraInItsDepthRange) {
    const Entity root = only<overlay::ViewportTextRoot>(w());
    const Entity hud = only<HudCamera>(w());
    EXPECT_TRUE(w().has<overlay::HudScaled>(root));
    EXPECT_EQ(w().get<engine::Parent>(root)->get(), hud);
    EXPECT_EQ(*w().get<engine::Transform>(root), engine::Transform::from_xyz(0, 0, 4866064));
    EXPECT_EQ(*w().get<engine::Visibility>(root), engine::Visibility::Inherited);
    EXPECT_EQ(*w().get<RenderLayers>(root), RenderLayers::layer(2));
    EXPECT_EQ(*w().get<engine::ui::Pickable>(root), engine::ui::Pickable::ignore());

    // Everything a HUD root holds lies in the HUD camera's depth range.
    const auto& p = *w().get<OrthographicProjection>(hud);
    // Depth grows away from the camera, so a root with a higher z has a negative depth: 0 -
    // 4866064 = -4866064. That is 16 beyond the game camera's near plane of -4866048 but well
    // inside the HUD camera's -9732128, which leaves room for children up to 4866064 above the
    // root.
    const float depth = w().get<engine::GlobalTransform>(hud)->z - w().get<engine::GlobalTransform>(root)->z;
    EXPECT_GE(depth, p.near);
    EXPECT_LE(depth, p.far);
}

// Each layer reaches one camera only; views come in drawing order.
TEST_P(CamerasTest, EachLayerIsDrawnByItsCameraOnly) {
    engine::render::Sprite sprite;
    sprite.custom_size = engine::Vec2{4, 4};
    // No RenderLayers component, so this sprite counts as layer 0, like the game camera itself.
    const Entity world_sprite = w().spawn(sprite);
    const Entity hud_sprite = w().spawn(sprite, RenderLayers::layer(2));
    const Entity ui_layer_sprite = w().spawn(sprite, RenderLayers::layer(1));
    app.update();

    // Bound once and read again after later updates, so extraction has to refill this resource in
    // place.
    const auto& frame = *w().resource<engine::render::ExtractedFrame>();
    // Guards the indexing below. cameras and views run in parallel: index 0 is the HUD, 1 the
    // game, 2 the interface.
    ASSERT_EQ(frame.cameras.size(), 3u);
    EXPECT_EQ(frame.cameras[0].entity, only<HudCamera>(w()));
    EXPECT_EQ(frame.cameras[1].entity, only<GameCamera>(w()));
    EXPECT_EQ(frame.cameras[2].entity, only<engine::ui::UiCamera>(w()));
    EXPECT_EQ(frame.views[0].sprites.size(), 1u);
    EXPECT_EQ(frame.views[1].sprites.size(), 1u);
    EXPECT_EQ(frame.views[2].sprites.size(), 1u);
    EXPECT_EQ(frame.views[0].view.projection.near, -9732128.0f);
    EXPECT_EQ(frame.views[1].view.projection.near, -4866048.0f);

    // Remove one at a time: the count drops in that camera's view only.
    const std::vector<std::pair<Entity, std::size_t>> cases{{hud_sprite, 0}, {world_sprite, 1}, {ui_layer_sprite, 2}};
    // A size of one does not tell which sprite a view holds. Despawning does: once hud_sprite is
    // gone, views[0] must be empty, which fails if it held one of the other two. The sprites stay
    // despawned in later rounds.
    for (const auto& [entity, view] : cases) {
        w().despawn(entity);
        app.update();
        EXPECT_TRUE(frame.views[view].sprites.empty()) << view;
    }
}

// Bool() yields false and true, so the four tests run twice, once for each start-up order.
INSTANTIATE_TEST_SUITE_P(EitherStartUpOrder, CamerasTest, testing::Bool());

}  // namespace
}  // namespace camera
