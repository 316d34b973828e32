/*
 * Wires the login screens into the app: first the states and the shared pending error, then the
 * systems that build and remove each phase's interface, the per-frame systems, and the observers.
 * Screens hand over to one another through state changes and through resources whose presence is
 * used as a run condition. PendingLoginPhase holds back the form while another phase is being
 * opened, and DeferredLogin keeps the sign-in step running while an attempt waits.
 */
#include "src/game_ui/login/plugin.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/game_ui/interface_parts.hpp"
#include "src/game_ui/login/charlist/charlist.hpp"
#include "src/game_ui/login/form/form.hpp"
#include "src/game_ui/login/session.hpp"
#include "src/shared/game_ui/login_states.hpp"
#include "src/game_ui/login/title/plugin.hpp"
#include "src/game_ui/login/update_required/update_required.hpp"
#include "src/game_ui/modal.hpp"

namespace game_ui::login {

// The registrations run in this order.
void LoginPlugin::build(engine::App& app) const {
    using core::GameState;

    // Registered ahead of the systems below that are bound to a LoginPhase value, and of the title
    // plugin, which computes a state from it.
    app.add_sub_state<LoginPhase>(GameState::LoginScreen);
    app.add_plugin(title::TitleScreenPlugin{});
    // The systems and observers that write or show the error take this resource as a required
    // parameter, so it exists from the start, even with no error to show.
    app.init_resource<PendingLoginError>();
    // The pending phase is applied but not removed here, because its presence is what keeps the
    // form's enter systems below from running on the way to that phase.
    app.add_systems(engine::OnEnter(GameState::LoginScreen), engine::named<&apply_pending_login_phase>());
    // Removing it on the way out keeps a phase left from one session from deciding where the next
    // visit to the login screen opens.
    app.add_systems(engine::OnExit(GameState::LoginScreen), engine::named<&clear_pending_login_phase>());

    // The pending error comes second, so that its dialog is the topmost and
    // holds the keyboard.
    app.add_systems(engine::OnEnter(LoginPhase::EnterGame),
                    engine::chain(engine::named<&form::spawn_login_form>(), engine::named<&form::show_pending_error>()))
        .run_if(engine::resource_absent<PendingLoginPhase>());
    // Carries no condition on the pending phase, unlike the spawning above, so it also runs when
    // the form was held back.
    app.add_systems(engine::OnExit(LoginPhase::EnterGame), engine::named<&form::despawn_login_form>());
    // After the dialogs' keys: an Enter that submits a field and opens an
    // error dialog must not also press that dialog's "Ok".
    app.add_systems(engine::Update,
                    engine::group(engine::named<&form::tab_switch_field>(),
                                  engine::named<&form::on_login_field_submit>(),
                                  engine::named<&form::update_password_display>()))
        .after<modal::ModalKeyboardSet>()
        .in_set(InterfacePart::LoginForm)
        .run_if(engine::in_state(LoginPhase::EnterGame));
    app.add_observer(engine::named<&form::on_login_dialog_button>());
    app.add_observer(engine::named<&form::on_attempt_login>());

    app.add_systems(engine::OnEnter(LoginPhase::CharacterList), engine::named<&charlist::spawn_character_list>());
    app.add_systems(engine::OnExit(LoginPhase::CharacterList), engine::named<&charlist::despawn_character_list>());
    app.add_systems(engine::Update,
                    engine::group(engine::named<&charlist::keyboard_navigation>(),
                                  engine::named<&charlist::update_row_highlight>()))
        .in_set(InterfacePart::Login)
        .run_if(engine::in_state(LoginPhase::CharacterList));
    app.add_observer(engine::named<&charlist::on_charlist_dialog_button>());
    app.add_observer(engine::named<&charlist::on_confirm_character>());

    // Bound to the whole login screen and not to one phase, so an outdated verdict that arrives
    // late still takes over from the form or the character list.
    app.add_systems(engine::Update, engine::named<&update_required::route_to_update_required>())
        .in_set(InterfacePart::Login)
        .run_if(engine::in_state(GameState::LoginScreen));
    // The condition is the resource and not a phase: the system takes DeferredLogin as a required
    // parameter and can run only while an attempt is stored.
    app.add_systems(engine::Update, engine::named<&form::resolve_deferred_login>())
        .in_set(InterfacePart::Login)
        .run_if(engine::resource_exists<form::DeferredLogin>());
    app.add_systems(engine::OnEnter(LoginPhase::UpdateRequired),
                    engine::named<&update_required::spawn_update_required>());
    app.add_systems(engine::OnExit(LoginPhase::UpdateRequired),
                    engine::named<&update_required::despawn_update_required>());
    app.add_observer(engine::named<&update_required::on_update_required_button>());

    // These observers have no run condition. The two for connection failures test the game state
    // themselves, while the session's end is acted on in whatever state it arrives.
    app.add_observer(engine::named<&on_login_error>());
    app.add_observer(engine::named<&on_connection_lost>());
    app.add_observer(engine::named<&on_end_game_session>());
}

}  // namespace game_ui::login
