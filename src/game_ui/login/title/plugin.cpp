/*
 * Registers the two computed states and the systems that follow them; no exit systems are needed,
 * because the backdrop and the spinner are spawned with a StateScoped component that ties each to
 * its state.
 */
#include "src/game_ui/login/title/plugin.hpp"

#include "src/game_ui/interface_parts.hpp"

#include "src/game_ui/login/title/states.hpp"
#include "src/game_ui/login/title/title.hpp"

namespace game_ui::login::title {

void TitleScreenPlugin::build(engine::App& app) const {
    app.add_computed_state<TitleScreen>();
    app.add_computed_state<LoginBusy>();
    app.add_systems(engine::OnEnter(TitleScreen{}), engine::named<&spawn_backdrop>());
    app.add_systems(engine::OnEnter(LoginBusy{}), engine::named<&spawn_spinner>());
    app.add_systems(engine::Update, engine::named<&animate_spinner>())
        .in_set(InterfacePart::Title)
        .run_if(engine::in_state(LoginBusy{}));
}

}  // namespace game_ui::login::title
