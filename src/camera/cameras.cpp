#include "src/camera/cameras.hpp"

#include "src/shared/overlay/hud.hpp"

#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"

namespace camera {

namespace {

using engine::render::Camera2d;
using engine::render::CameraTarget;
using engine::render::ClearMode;
using engine::render::Image;
using engine::render::OrthographicProjection;
using engine::render::RenderLayers;

OrthographicProjection fixed_view(float near, float far) {
    OrthographicProjection p;
    p.width = kViewWidth;
    p.height = kViewHeight;
    p.near = near;
    p.far = far;
    p.viewport_origin = {0.5f, 0.5f};
    p.scale = 1;
    return p;
}

// An image cameras draw into: zeros at start, sampled with `sampler`. Its
// pixels are only ever made on the GPU, so no CPU copy is kept.
Image render_target(int width, int height, const engine::render::gl::SamplerDesc& sampler) {
    Image image(width, height);
    image.sampler = sampler;
    image.keep_pixels = false;
    return image;
}

}  // namespace

void spawn_ui_camera(engine::Commands commands) {
    Camera2d camera;
    camera.order = kUiCameraOrder;
    camera.clear = ClearMode::None;
    camera.target = CameraTarget::window();
    commands.spawn(camera, RenderLayers::layer(kUiLayer), engine::ui::UiCamera{});
}

void spawn_game_camera(engine::Commands commands, engine::ResMut<engine::asset::Assets<Image>> images) {
    // Through the write access without marking the resource changed: adding
    // an asset is seen by its version, not by the resource's change tick.
    auto& assets = images.bypass_change_detection();
    auto game_image = assets.add(render_target(kGameImageWidth, kGameImageHeight, engine::render::gl::SamplerDesc::linear()));
    // Resized to the viewport once the viewport has been laid out.
    auto hud_image = assets.add(render_target(1, 1, engine::render::gl::SamplerDesc::nearest()));
    commands.insert_resource(GameRenderTexture{game_image});
    commands.insert_resource(HudRenderTexture{hud_image});

    Camera2d game;
    game.order = kGameCameraOrder;
    game.clear = ClearMode::Color;  // the engine's default clear colour
    game.target = CameraTarget::to_image(game_image);
    game.target_scale_factor = 1;
    // No render layers: it draws layer 0, the world.
    const auto game_camera =
        commands.spawn(game, fixed_view(kGameNear, kGameFar), engine::Transform{}, GameCamera{}).id();

    Camera2d hud;
    hud.order = kHudCameraOrder;
    hud.clear = ClearMode::Transparent;
    hud.clear_color = engine::render::Color::transparent();
    hud.target = CameraTarget::to_image(hud_image);
    hud.target_scale_factor = 1;
    // Its transform starts as the identity relative to the game camera, so it
    // looks at the same world area.
    const auto hud_camera =
        commands.spawn(hud, fixed_view(kHudNear, kHudFar), RenderLayers::layer(kHudLayer), HudCamera{}).id();
    commands.entity(game_camera).add_child(hud_camera);

    const auto text_root = commands
                               .spawn(overlay::ViewportTextRoot{}, overlay::HudScaled{},
                                      engine::Transform::from_xyz(0, 0, kHudRootDepth), engine::Visibility::Inherited,
                                      RenderLayers::layer(kHudLayer), engine::ui::Pickable::ignore())
                               .id();
    commands.entity(hud_camera).add_child(text_root);
}

}  // namespace camera
