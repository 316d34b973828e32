// The game view drawn offscreen: the game camera draws the world into its
// 960 × 704 image, the HUD camera the HUD layer into the HUD image fitted to
// the viewport, and the interface camera shows both in the window.
#include "src/camera/cameras.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/shared/overlay/hud.hpp"
#include "src/overlay/plugin.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/render/plugin.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/window/window.hpp"
#include "tests/engine/support/offscreen.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace camera {
namespace {

using engine::Entity;
using engine::render::Color;
using engine::ui::Val;
using engine::test::pixel_at;
using engine::test::Rgba;

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};

engine::ui::Node box(float left, float top, float width, float height) {
    engine::ui::Node n;
    n.position_type = engine::ui::PositionType::Absolute;
    n.left = Val::px(left);
    n.top = Val::px(top);
    n.width = Val::px(width);
    n.height = Val::px(height);
    return n;
}

engine::render::Sprite square(float size, Color color) {
    engine::render::Sprite s;
    s.custom_size = engine::Vec2{size, size};
    s.color = color;
    return s;
}

// A 640 × 480 offscreen window at scale factor 1 in game. The viewport node
// sits at (20, 20) with 480 × 352 logical pixels, half the game image's
// size, with the HUD image laid over it.
class GameViewTest : public testing::Test {
protected:
    void SetUp() override {
        engine::test::add_offscreen_window(app, 640, 480);
        app.add_plugin(engine::asset::AssetPlugin{VELMORAN_SOURCE_DIR});
        app.add_plugin(engine::TransformPlugin{});
        app.add_plugin(engine::render::RenderPlugin{});
        app.add_plugin(engine::ui::UiPlugin{});
        app.add_plugin(engine::ui::UiRenderPlugin{});
        app.add_systems(engine::Startup, &spawn_ui_camera);
        app.add_systems(engine::Startup, &spawn_game_camera);
        app.add_plugin(overlay::OverlayPlugin{});
        app.init_state(core::GameState::InGame);
        app.update();
        if (!engine::test::has_renderer(app)) SKIP_UNLESS_DRAWING_REQUIRED("no offscreen renderer here");

        engine::ui::ImageNode game_image;
        game_image.image = w().resource<GameRenderTexture>()->image;
        const Entity viewport = w().spawn(box(20, 20, 480, 352), game_image, game_ui::game_overlay::GameViewport{});
        engine::ui::Node over;
        over.width = Val::percent(100);
        over.height = Val::percent(100);
        engine::ui::ImageNode hud_image;
        hud_image.image = w().resource<HudRenderTexture>()->image;
        engine::add_child(w(), viewport, w().spawn(over, hud_image));

        // World: a green square of 100 units left of the centre on layer 0.
        w().spawn(square(100, Color::linear(0, 1, 0)), engine::Transform::from_xyz(-100, 0, 0));
        // HUD: a red square of 40 logical pixels right of the centre, under
        // the viewport text root.
        engine::QueryState qs;
        const Entity root = *engine::Query<Entity, engine::With<overlay::ViewportTextRoot>>(w(), qs, 0, w().change_tick()).single();
        const Entity label = w().spawn(square(40, Color::linear(1, 0, 0)), engine::Transform::from_xyz(100, 0, 0),
                                       engine::render::RenderLayers::layer(kHudLayer));
        engine::add_child(w(), root, label);
        // Layout, HUD fitting and uploads, then a frame drawn with all of it.
        for (int i = 0; i < 3; ++i) app.update();
    }
    engine::World& w() { return app.world(); }
    engine::render::CapturedImage capture(const engine::render::CameraTarget& target) {
        auto r = engine::render::capture(w(), target);
        EXPECT_TRUE(r) << r.error;
        return r.image;
    }

    engine::App app;
};

TEST_F(GameViewTest, GameCameraDrawsTheWorldAtTwoPixelsPerUnit) {
    const auto shot = capture(engine::render::CameraTarget::to_image(w().resource<GameRenderTexture>()->image));
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 704);
    // The square spans x 180..380 and y 252..452 of the image.
    EXPECT_EQ(pixel_at(shot, 182, 254), kGreen);
    EXPECT_EQ(pixel_at(shot, 377, 449), kGreen);
    EXPECT_EQ(pixel_at(shot, 177, 352), kBlack);
    EXPECT_EQ(pixel_at(shot, 383, 352), kBlack);
    // The HUD layer is not the game camera's.
    EXPECT_EQ(pixel_at(shot, 680, 352), kBlack);
}

TEST_F(GameViewTest, HudImageFollowsTheViewportAndHoldsOnlyTheHudLayer) {
    const auto shot = capture(engine::render::CameraTarget::to_image(w().resource<HudRenderTexture>()->image));
    ASSERT_EQ(shot.width, 480);
    ASSERT_EQ(shot.height, 352);
    // One pixel per logical pixel: the square spans x 320..360, y 156..196.
    EXPECT_EQ(pixel_at(shot, 340, 176), kRed);
    EXPECT_EQ(pixel_at(shot, 140, 176), kClear);  // the world is not drawn here
    EXPECT_EQ(pixel_at(shot, 5, 5), kClear);
}

TEST_F(GameViewTest, InterfaceCameraShowsBothImagesInTheWindow) {
    const auto shot = capture(engine::render::CameraTarget::window());
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    // World square: window x 135..185, y 146..246 at half the image's size.
    EXPECT_EQ(pixel_at(shot, 140, 150), kGreen);
    EXPECT_EQ(pixel_at(shot, 180, 240), kGreen);
    EXPECT_EQ(pixel_at(shot, 160, 196), kGreen);
    // HUD square: window x 340..380, y 176..216, over the world's clear colour.
    EXPECT_EQ(pixel_at(shot, 343, 179), kRed);
    EXPECT_EQ(pixel_at(shot, 377, 213), kRed);
    // Elsewhere in the viewport the world's clear colour shows through the
    // transparent HUD.
    EXPECT_EQ(pixel_at(shot, 30, 30), kBlack);
    EXPECT_EQ(pixel_at(shot, 480, 350), kBlack);
}

}  // namespace
}  // namespace camera
