// HUD fitting to the game viewport, headless: the viewport node's computed
// size is set by hand (no layout runs here) and the overlay systems react.
#include "src/camera/cameras.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/shared/overlay/hud.hpp"
#include "src/overlay/plugin.hpp"
#include "src/overlay/scaling.hpp"

#include "engine/asset/plugin.hpp"
#include "engine/render/plugin.hpp"
#include "engine/state/state.hpp"
#include "engine/transform/plugin.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/ui_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace overlay {
namespace {

using core::GameState;
using engine::Entity;
using engine::render::Camera2d;
using engine::render::Image;
using game_ui::game_overlay::GameViewport;

// The size is in physical pixels and the node stores the inverse of the scale factor. A width of
// 1440 at factor 1.5 is therefore 1440 / 1.5 = 960 logical pixels.
engine::ui::ComputedNode viewport_node(float width, float height, float scale_factor) {
    engine::ui::ComputedNode node;
    node.size = {width, height};
    node.inverse_scale_factor = 1 / scale_factor;
    return node;
}

// What the HUD looked like after a frame.
struct HudState {
    int image_width, image_height;
    float camera_scale_factor;
    engine::Vec3 camera_translation;
    engine::Vec2 root_scale;
};

// The cameras of the client, the overlay plugin, and a creature-style HUD
// root besides the viewport text root; starts in game.
class OverlayTest : public testing::Test {
protected:
    // Builds the app, then runs one frame so that the start-up systems have spawned the cameras.
    // The plate is spawned before that frame, and no viewport exists yet, so each test starts from
    // an unscaled HUD.
    void SetUp() override {
        app.add_plugin(engine::asset::AssetPlugin{VELMORAN_SOURCE_DIR});
        app.add_plugin(engine::TransformPlugin{});
        app.add_plugin(engine::render::RenderPlugin{});
        app.add_systems(engine::Startup, &camera::spawn_game_camera);
        app.add_plugin(OverlayPlugin{});
        app.init_state(GameState::InGame);
        plate = w().spawn(HudScaled{}, engine::Transform{});
        // Counts the frames in which something of the HUD was written.
        app.add_systems(engine::Last,
                        [this](engine::Query<Entity, engine::With<HudScaled>, engine::Changed<engine::Transform>> roots,
                               engine::Query<Entity, engine::With<camera::HudCamera>,
                                             engine::Or<engine::Changed<Camera2d>, engine::Changed<engine::Transform>>>
                                   camera) {
                            root_writes += roots.count();
                            camera_writes += camera.count();
                        });
        app.update();
        // Newly spawned components count as changed, so the first frame's counts say nothing about
        // the overlay and are cleared.
        root_writes = camera_writes = 0;
    }
    engine::World& w() { return app.world(); }
    Entity hud_camera() {
        engine::QueryState qs;
        return *engine::Query<Entity, engine::With<camera::HudCamera>>(w(), qs, 0, w().change_tick()).single();
    }
    engine::asset::AssetId hud_image() { return w().resource<camera::HudRenderTexture>()->image.id(); }
    // The version reveals a write to the image even when its size and pixels end up the same.
    std::uint64_t hud_image_version() {
        return w().resource<engine::asset::Assets<Image>>()->version(hud_image());
    }
    // Copies the values out, so a snapshot stays as it was when later frames change the world. The
    // root scale is read from the plate, which stands for HUD roots in general.
    HudState hud() {
        const Image* image = w().resource<engine::asset::Assets<Image>>()->get(hud_image());
        const Entity camera = hud_camera();
        return {image->width(), image->height(), w().get<Camera2d>(camera)->target_scale_factor,
                w().get<engine::Transform>(camera)->translation, w().get<engine::Transform>(plate)->scale};
    }

    engine::App app;
    Entity plate;
    std::size_t root_writes = 0;
    std::size_t camera_writes = 0;
};

// Two different widths are at work. The image and the camera offset follow the physical width, 480
// / 1440 * 0.25 = 0.0833, while the roots follow the logical width, 480 / 960 = 0.5.
TEST_F(OverlayTest, ViewportAtScaleFactorOneAndAHalfSetsTheHud) {
    w().spawn(viewport_node(1440, 1056, 1.5f), GameViewport{});
    app.update();
    const HudState s = hud();
    EXPECT_EQ(s.image_width, 1440);
    EXPECT_EQ(s.image_height, 1056);
    EXPECT_FLOAT_EQ(s.camera_scale_factor, 1.5f);
    EXPECT_FLOAT_EQ(s.camera_translation.x, 480.0f / 1440 * 0.25f);
    // Repeats the offset as a literal, so that the expected value does not rest on the formula
    // alone.
    EXPECT_NEAR(s.camera_translation.x, 0.08333f, 1e-5);
    EXPECT_FLOAT_EQ(s.camera_translation.y, s.camera_translation.x);
    EXPECT_EQ(s.camera_translation.z, 0.0f);
    EXPECT_FLOAT_EQ(s.root_scale.x, 0.5f);
    EXPECT_FLOAT_EQ(s.root_scale.y, 0.5f);
    // The viewport text root follows too.
    engine::QueryState qs;
    const Entity text_root = *engine::Query<Entity, engine::With<ViewportTextRoot>>(w(), qs, 0, w().change_tick()).single();
    EXPECT_FLOAT_EQ(w().get<engine::Transform>(text_root)->scale.x, 0.5f);
    // Only how the game image is shown follows the viewport, not its size.
    const Image* game = w().resource<engine::asset::Assets<Image>>()->get(w().resource<camera::GameRenderTexture>()->image);
    EXPECT_EQ(game->width(), 960);
    EXPECT_EQ(game->height(), 704);
    // The HUD camera's world placement is the game camera's shifted by the offset.
    EXPECT_FLOAT_EQ(w().get<engine::GlobalTransform>(hud_camera())->affine.tx, s.camera_translation.x);
}

// Viewports the overlay must leave alone: the HUD stays as it was at start.
TEST_F(OverlayTest, NoUsableViewportLeavesTheHudAsItIs) {
    struct Case {
        const char* name;
        std::vector<engine::ui::ComputedNode> viewports;
    };
    // The last case uses two viewports that would each be usable alone: with more than one there
    // is no telling which to fit, so the HUD must not follow either.
    const std::vector<Case> cases{
        {"none", {}},
        {"not laid out yet", {engine::ui::ComputedNode{}}},
        {"zero wide", {viewport_node(0, 704, 1)}},
        {"two viewports", {viewport_node(960, 704, 1), viewport_node(960, 704, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Entity> spawned;
        for (const auto& node : c.viewports) spawned.push_back(w().spawn(node, GameViewport{}));
        const auto version = hud_image_version();
        app.update();
        const HudState s = hud();
        EXPECT_EQ(s.image_width, 1);
        EXPECT_EQ(s.image_height, 1);
        EXPECT_EQ(s.camera_scale_factor, 1.0f);
        EXPECT_EQ(s.camera_translation, (engine::Vec3{}));
        EXPECT_EQ(s.root_scale, (engine::Vec2{1, 1}));
        EXPECT_EQ(hud_image_version(), version);
        // The counters are not reset between cases, so a write in one case also shows in those
        // after it.
        EXPECT_EQ(root_writes + camera_writes, 0u);
        // Without this the viewports would pile up, and later cases would be skipped for having
        // several instead of for their own reason.
        for (Entity e : spawned) w().despawn(e);
    }
}

// The roots follow the width alone; the image needs whole pixels both ways.
TEST_F(OverlayTest, ViewportUnderHalfAPixelHighScalesRootsButKeepsTheImage) {
    const auto version = hud_image_version();
    // The width gives the roots 480 / 960 = 0.5, but a height of 0.4 rounds to 0 pixels, which is
    // no size for an image. Image and camera must then both stay untouched.
    w().spawn(viewport_node(960, 0.4f, 1), GameViewport{});
    app.update();
    const HudState s = hud();
    EXPECT_EQ(s.root_scale, (engine::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(s.image_height, 1);
    EXPECT_EQ(s.camera_translation, (engine::Vec3{}));
    EXPECT_EQ(camera_writes, 0u);
    EXPECT_EQ(hud_image_version(), version);
}

// Writing an equal value would still mark a component as changed, so the systems have to compare
// before they write. Otherwise whatever reacts to changes would run again each frame.
TEST_F(OverlayTest, SteadyViewportWritesNothingAfterTheFirstFrame) {
    w().spawn(viewport_node(960, 704, 1), GameViewport{});
    app.update();
    // The viewport text root and the plate, and the HUD camera.
    EXPECT_EQ(root_writes, 2u);
    EXPECT_EQ(camera_writes, 1u);
    const auto version = hud_image_version();
    // Clears the writes of the fitting frame, so the three frames that follow must add none of
    // their own.
    root_writes = camera_writes = 0;
    for (int i = 0; i < 3; ++i) app.update();
    EXPECT_EQ(root_writes, 0u);
    EXPECT_EQ(camera_writes, 0u);
    EXPECT_EQ(hud_image_version(), version);
}

TEST_F(OverlayTest, RootAlreadyAtTheScaleIsNotMarkedChanged) {
    // An ordinary write would mark the plate as changed and be counted as if the overlay had made
    // it.
    w().get_mut<engine::Transform>(plate)->bypass_change_detection().scale = {0.5f, 0.5f};  // as set up
    w().spawn(viewport_node(960, 704, 1), GameViewport{});  // 480 / 960 = 0.5
    app.update();
    EXPECT_EQ(root_writes, 1u);  // the viewport text root only
    EXPECT_EQ(hud().root_scale, (engine::Vec2{0.5f, 0.5f}));
}

TEST_F(OverlayTest, ResizedViewportResizesTheImageWithFreshZeros) {
    const Entity viewport = w().spawn(viewport_node(960, 704, 1), GameViewport{});
    app.update();
    // Leaves a mark in the old image, so that the zero found after the resize shows that the
    // contents were replaced and not carried over.
    w().resource_mut<engine::asset::Assets<Image>>()->edit().get_mut(hud_image())->pixel_mut(0, 0)[0] = 255;
    w().get_mut<engine::ui::ComputedNode>(viewport)->edit() = viewport_node(1299.5f, 952.49f, 1);
    app.update();
    const Image* image = w().resource<engine::asset::Assets<Image>>()->get(hud_image());
    // 1299.5 rounds up to 1300, whereas 952.49 rounds down to 952.
    EXPECT_EQ(image->width(), 1300);  // halves round away from zero
    EXPECT_EQ(image->height(), 952);
    EXPECT_EQ(image->pixels()[0], 0);
    // The offset divides by the rounded image width, 1300, and not by the node's 1299.5.
    EXPECT_FLOAT_EQ(hud().camera_translation.x, 480.0f / 1300 * 0.25f);
}

TEST_F(OverlayTest, NothingRunsOutsideTheGame) {
    w().resource_mut<engine::PendingState<GameState>>()->edit().value = GameState::LoginScreen;
    // This frame applies the pending state. The viewport is spawned after it, so that it does not
    // exist while the app is still in game.
    app.update();
    w().spawn(viewport_node(1440, 1056, 1.5f), GameViewport{});
    app.update();
    const HudState s = hud();
    EXPECT_EQ(s.image_width, 1);
    EXPECT_EQ(s.root_scale, (engine::Vec2{1, 1}));
}

// Converting a negative, NaN or too large float straight to an unsigned integer is undefined in
// C++, so whole_pixels has to settle those inputs itself: negative and NaN give 0, while 1e10 and
// infinity give the largest value.
TEST(WholePixels, RoundsHalvesAwayFromZeroAndSaturates) {
    struct Case {
        float size;
        std::uint32_t pixels;
    };
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    for (const auto& [size, pixels] : std::vector<Case>{{0.0f, 0},
                                                        {0.49f, 0},
                                                        {0.5f, 1},
                                                        {1439.5f, 1440},
                                                        {1056.4f, 1056},
                                                        {-3.0f, 0},
                                                        {std::nanf(""), 0},
                                                        {1e10f, kMax},
                                                        {std::numeric_limits<float>::infinity(), kMax}}) {
        EXPECT_EQ(whole_pixels(size), pixels) << size;
    }
}

}  // namespace
}  // namespace overlay

namespace overlay {
namespace {

// The game view's three nodes laid out by the interface toolkit (headless)
// at scale factor 1.5: the frame is sized from its area, the viewport fills
// the frame, and the HUD follows the viewport a frame later.
TEST(OverlayWithLayout, FrameViewportAndHudFollowTheLaidOutArea) {
    using engine::ui::Node;
    using engine::ui::Val;
    engine::App app;
    app.add_plugin(engine::asset::AssetPlugin{VELMORAN_SOURCE_DIR});
    app.add_plugin(engine::TransformPlugin{});
    app.add_plugin(engine::render::RenderPlugin{});
    app.add_plugin(engine::ui::UiPlugin{});
    app.add_systems(engine::Startup, &camera::spawn_game_camera);
    // Unlike the fixture above, this app has the interface toolkit and the system that sizes the
    // frame, so no node size is set by hand.
    app.add_systems(engine::Update, engine::named<&game_ui::game_overlay::update_viewport_size>())
        .run_if(engine::in_state(GameState::InGame));
    app.add_plugin(OverlayPlugin{});
    app.init_state(GameState::InGame);
    auto& w = app.world();
    w.insert_resource(engine::ui::UiViewport{{1280, 720}, 1.5f});

    Node area;
    // The area is 8 logical pixels larger each way than the 1000 by 500 left for the frame.
    area.position_type = engine::ui::PositionType::Absolute;
    area.width = Val::px(1008);
    area.height = Val::px(508);
    Node fill;
    fill.width = Val::percent(100);
    fill.height = Val::percent(100);
    const Entity container = w.spawn(area, game_ui::game_overlay::GameViewportContainer{});
    const Entity frame = w.spawn(Node{}, game_ui::game_overlay::GameViewportBorder{});
    const Entity viewport = w.spawn(fill, GameViewport{});
    // The chain is container, frame, viewport. The viewport's 100 percent refers to the frame, so
    // it takes on whatever size the frame is given.
    engine::add_child(w, container, frame);
    engine::add_child(w, frame, viewport);
    // One frame is not enough: the area must be laid out before the frame can be sized from it,
    // the viewport is laid out within that frame, and the HUD follows later still.
    for (int i = 0; i < 3; ++i) app.update();

    // 1000 by 500 available is wider than 15:11: 681.82 by 500 logical
    // pixels, which layout puts on whole physical pixels.
    const auto& shown = *w.get<engine::ui::ComputedNode>(viewport);
    // The height limits the frame: 500 * 15 / 11 = 681.82 logical pixels wide, or about 1022.7
    // physical at factor 1.5. Layout snaps to whole pixels, hence the tolerance of 1.
    EXPECT_NEAR(shown.size.x, 681.818f * 1.5f, 1);
    EXPECT_NEAR(shown.size.y, 750.0f, 1);
    const Image* hud = w.resource<engine::asset::Assets<Image>>()->get(w.resource<camera::HudRenderTexture>()->image);
    // Compared with the size layout really gave, since the snapped width may differ from the ideal
    // one.
    EXPECT_EQ(hud->width(), static_cast<int>(std::lround(shown.size.x)));
    EXPECT_EQ(hud->height(), 750);
    engine::QueryState qs;
    const Entity root = *engine::Query<Entity, engine::With<ViewportTextRoot>>(w, qs, 0, w.change_tick()).single();
    // The logical width is divided here, so the scale is about 480 / 682 = 0.70; the physical
    // width would give about 0.47.
    EXPECT_FLOAT_EQ(w.get<engine::Transform>(root)->scale.x, 480.0f / shown.logical_size().x);
}

}  // namespace
}  // namespace overlay
