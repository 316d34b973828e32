/*
 * Fits the HUD to the game viewport from its computed layout size. The roots are scaled by the
 * logical width, while the camera and its image follow the physical size in whole pixels. Without
 * a single viewport, or with one of no size, both systems leave everything as it was.
 */
#include "src/overlay/scaling.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace overlay {

std::uint32_t whole_pixels(float size) {
    const float rounded = std::round(size);
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(rounded > 0)) return 0;
    // As a float the 32-bit maximum rounds up to 4294967296, which no longer fits the type; hence
    // `>=` below, before the cast.
    constexpr float kMax = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
    if (rounded >= kMax) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(rounded);
}

void scale_hud_roots(
    engine::Query<const engine::ui::ComputedNode&, engine::With<game_ui::game_overlay::GameViewport>> viewports,
    engine::Query<engine::Mut<engine::Transform>, engine::With<HudScaled>> roots) {
    const engine::ui::ComputedNode* viewport = viewports.single();
    if (!viewport) return;
    const float width = viewport->size.x * viewport->inverse_scale_factor;  // logical pixels
    if (!(width > 0)) return;
    // With a view 480 units wide, a viewport of 1920 physical pixels and an inverse factor of 0.5
    // is 960 logical pixels wide, so the scale is 0.5.
    const float s = camera::kViewWidth / width;
    const engine::Vec2 scale{s, s};
    roots.for_each([&](engine::Mut<engine::Transform> transform) {
        if (transform->scale != scale) transform.edit().scale = scale;
    });
}

void fit_hud_target_to_viewport(
    engine::Query<const engine::ui::ComputedNode&, engine::With<game_ui::game_overlay::GameViewport>> viewports,
    engine::Query<engine::Mut<engine::render::Camera2d>, engine::Mut<engine::Transform>,
                  engine::With<camera::HudCamera>>
        hud_cameras,
    engine::OptRes<camera::HudRenderTexture> hud_texture,
    engine::ResMut<engine::asset::Assets<engine::render::Image>> images) {
    const engine::ui::ComputedNode* viewport = viewports.single();
    if (!viewport) return;
    const std::uint32_t width = whole_pixels(viewport->size.x);
    const std::uint32_t height = whole_pixels(viewport->size.y);
    // Also keeps the division by `width` below from meeting zero.
    if (width == 0 || height == 0) return;
    auto hud = hud_cameras.single();
    if (!hud) return;
    auto& [hud_camera, transform] = *hud;

    if (!hud_camera->target.is_window()) {
        const float factor = 1 / viewport->inverse_scale_factor;
        if (hud_camera->target_scale_factor != factor) hud_camera.edit().target_scale_factor = factor;
    }

    // A quarter of one HUD-image pixel (480 / width world units) in x and y,
    // relative to the game camera.
    const float offset = camera::kViewWidth / static_cast<float>(width) * 0.25f;
    // At a width of 1920 the offset is 480 / 1920 * 0.25 = 0.0625 units.
    const engine::Vec3 translation{offset, offset, 0};
    if (transform->translation != translation) transform.edit().translation = translation;

    // The camera is already fitted by now; a missing texture or image skips only the resize.
    if (!hud_texture) return;
    const engine::asset::AssetId id = hud_texture->image.id();
    const auto* image = images->get(id);
    if (!image) return;
    // Image sizes are ints; no viewport comes near that limit.
    const int w = static_cast<int>(std::min<std::uint32_t>(width, INT_MAX));
    const int h = static_cast<int>(std::min<std::uint32_t>(height, INT_MAX));
    if (image->width() == w && image->height() == h) return;
    images.bypass_change_detection().get_mut(id)->resize(w, h);
}

}  // namespace overlay
