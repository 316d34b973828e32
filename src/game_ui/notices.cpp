/*
 * Turns three network events into message dialogs and a button press on one of those dialogs into
 * the end of the session or of the program. Each opener puts its own marker on the dialog's root.
 * That marker is the state the functions share: a guard finds it to avoid a second notice, and the
 * matching on_dismiss finds it to recognise its dialog among all that report a press. Death and a
 * lost connection also suspend play through end_play_with_notice, and that lasts until
 * cleanup_session runs when InGame is left.
 */
#include "src/game_ui/notices.hpp"

#include "src/shared/core/session.hpp"
#include "src/shared/game_ui/chat_mode.hpp"

namespace game_ui {

namespace {

// The state resource is optional; without one the answer is false, so the observers that ask do
// nothing.
bool in_game(const engine::OptRes<engine::State<core::GameState>>& state) {
    return state && state->value == core::GameState::InGame;
}

// Play stops behind a session notice: keyboard play input is suspended,
// chat mode ends, and with no field focused Enter presses the notice's "Ok".
template <class Marker>
void end_play_with_notice(std::string_view title, std::string_view text, engine::Commands& commands,
                          const assets::GameUiAssets& assets, modal::ModalOrder& order,
                          engine::ResMut<engine::ui::InputFocus>& focus) {
    const auto root = modal::spawn_message_modal(title, text, commands, assets, order);
    commands.entity(root).insert(Marker{});
    // Stays in place after the dialog is answered; cleanup_session removes it on leaving InGame.
    commands.insert_resource(core::session::SessionEnding{});
    commands.trigger(chat::events::ExitChatMode{});
    // Enter belongs to a focused text field, so a focus left standing would keep it from the
    // notice. edit() is called only when there is a focus to clear, so the resource is not touched
    // for nothing.
    if (focus->is_set()) focus.edit().entity = engine::Entity::null();
}

}  // namespace

namespace outdated {

void on_client_outdated(engine::Trigger<network::events::ClientOutdated>,
                        engine::Query<engine::Entity, engine::With<ClientOutdatedModal>> notices,
                        engine::Res<assets::GameUiAssets> assets, engine::ResMut<modal::ModalOrder> order,
                        engine::Commands commands) {
    if (!notices.is_empty()) return;
    const auto root = modal::spawn_message_modal(kTitle, kText, commands, *assets, order.edit());
    // Only quitting helps an outdated client: the notice outlives the game
    // session that raised it.
    commands.entity(root).insert(ClientOutdatedModal{}).remove<engine::StateScoped<core::GameState>>();
}

void on_dismiss(engine::Trigger<modal::DialogButtonPressed> event,
                engine::Query<engine::Entity, engine::With<ClientOutdatedModal>> notices,
                engine::MessageWriter<engine::AppExit> exit) {
    // DialogButtonPressed arrives for other dialogs too; only one whose root carries the marker
    // may end the program.
    if (notices.contains(event->dialog)) exit.write(engine::AppExit{0});
}

}  // namespace outdated

namespace death {

void on_player_died(engine::Trigger<network::events::PlayerDied>, engine::OptRes<engine::State<core::GameState>> state,
                    engine::Query<engine::Entity, engine::With<DeathModal>> notices,
                    engine::Res<assets::GameUiAssets> assets, engine::ResMut<modal::ModalOrder> order,
                    engine::ResMut<engine::ui::InputFocus> focus, engine::Commands commands) {
    if (!in_game(state) || !notices.is_empty()) return;
    end_play_with_notice<DeathModal>(kTitle, kText, commands, *assets, order.edit(), focus);
}

void on_dismiss(engine::Trigger<modal::DialogButtonPressed> event,
                engine::Query<engine::Entity, engine::With<DeathModal>> notices, engine::Commands commands) {
    if (notices.contains(event->dialog))
        commands.trigger(core::session::EndGameSession{core::session::SessionEndReason::Died});
}

}  // namespace death

namespace disconnect {

void on_connection_lost(
    engine::Trigger<network::events::ConnectionLost>, engine::OptRes<engine::State<core::GameState>> state,
    engine::Query<engine::Entity, engine::Or<engine::With<DisconnectedModal>, engine::With<death::DeathModal>>>
        session_notices,
    engine::Query<engine::Entity, engine::With<outdated::ClientOutdatedModal>> outdated_notices,
    engine::OptRes<network::systems::LogoutRequested> logout, engine::Res<assets::GameUiAssets> assets,
    engine::ResMut<modal::ModalOrder> order, engine::ResMut<engine::ui::InputFocus> focus,
    engine::Commands commands) {
    // An open death notice wins: if the connection drops behind it, no second dialog appears and
    // its "Ok" still ends the session as Died.
    if (!session_notices.is_empty() || !in_game(state)) return;
    // The presence of the resource is the whole signal. This stands before the check for the
    // outdated notice, so a requested logout still ends the session while that notice is open.
    if (logout) {
        commands.trigger(core::session::EndGameSession{core::session::SessionEndReason::Logout});
        return;
    }
    if (!outdated_notices.is_empty()) return;
    end_play_with_notice<DisconnectedModal>(kTitle, kText, commands, *assets, order.edit(), focus);
}

void on_dismiss(engine::Trigger<modal::DialogButtonPressed> event,
                engine::Query<engine::Entity, engine::With<DisconnectedModal>> notices, engine::Commands commands) {
    if (notices.contains(event->dialog))
        commands.trigger(core::session::EndGameSession{core::session::SessionEndReason::Disconnected});
}

}  // namespace disconnect

}  // namespace game_ui
