#include "src/overlay/plugin.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/shared/core/frame_steps.hpp"
#include "src/overlay/scaling.hpp"

namespace overlay {

void OverlayPlugin::build(engine::App& app) const {
    // The roots are scaled first, then the camera that shows them is fitted.
    app.add_systems(engine::PostUpdate, engine::chain(engine::named<&scale_hud_roots>(),
                                                      engine::named<&fit_hud_target_to_viewport>()))
        .in_set(core::PlaceStep::Hud)
        .after<engine::UiLayoutSet>()
        .before<engine::TransformPropagateSet>()
        .run_if(engine::in_state(core::GameState::InGame));
}

}  // namespace overlay
