#pragma once
// Keeps the HUD fitted to the game viewport on screen: the HUD image at the
// viewport's physical size, the HUD camera at its scale factor, and every HUD
// root scaled so that one unit under it is one logical pixel of the viewport.
// Each write happens only when the value changes: a changed image is uploaded
// again, a changed transform is propagated again.
#include "src/shared/camera/components.hpp"
#include "src/shared/game_ui/viewport.hpp"
#include "src/shared/overlay/hud.hpp"

#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/render/components.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"

#include <cstdint>

namespace overlay {

// A computed size in physical pixels as a whole pixel count: rounded half
// away from zero, below 0 (or not a number) gives 0, past the 32-bit range
// gives its largest value.
std::uint32_t whole_pixels(float size);

void scale_hud_roots(
    engine::Query<const engine::ui::ComputedNode&, engine::With<game_ui::game_overlay::GameViewport>> viewports,
    engine::Query<engine::Mut<engine::Transform>, engine::With<HudScaled>> roots);

void fit_hud_target_to_viewport(
    engine::Query<const engine::ui::ComputedNode&, engine::With<game_ui::game_overlay::GameViewport>> viewports,
    engine::Query<engine::Mut<engine::render::Camera2d>, engine::Mut<engine::Transform>,
                  engine::With<camera::HudCamera>>
        hud_cameras,
    engine::OptRes<camera::HudRenderTexture> hud_texture,
    engine::ResMut<engine::asset::Assets<engine::render::Image>> images);

}  // namespace overlay
