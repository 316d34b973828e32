#include "src/overlay/plugin.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/overlay/scaling.hpp"

namespace overlay {

void OverlayPlugin::build(engine::App& app) const {
    app.add_systems(engine::PostUpdate, engine::group(engine::named<&scale_hud_roots>(),
                                                      engine::named<&fit_hud_target_to_viewport>()))
        .after<engine::UiLayoutSet>()
        .before<engine::TransformPropagateSet>()
        .run_if(engine::in_state(core::GameState::InGame));
}

}  // namespace overlay
