/*
 * Brings the player back to the login screen after a failed connection or an ended session. The
 * reason travels in a resource written before the state change: PendingLoginError for the form to
 * show, or PendingLoginPhase to open the character list in its place. The systems for entering and
 * leaving the screen then apply and clear that phase.
 */
#include "src/game_ui/login/session.hpp"

#include "src/logging/target.hpp"

#include <string>

namespace game_ui::login {

namespace {

auto logger() { return logging::target<"game_ui::login">(); }

// A missing state counts as not connecting, so the error events are then ignored.
bool connecting(const engine::OptRes<engine::State<core::GameState>>& state) {
    return state && state->value == core::GameState::Connecting;
}

void back_to_login_form(engine::ResMut<PendingLoginError>& pending_error, engine::Commands& commands,
                        std::string_view title, std::string_view text) {
    // The texts are copied into strings, so the resource owns them after the caller's views are
    // gone.
    pending_error.edit().set(std::string(title), std::string(text));
    commands.set_state(core::GameState::LoginScreen);
}

}  // namespace

void apply_pending_login_phase(engine::OptRes<PendingLoginPhase> pending, engine::Commands commands) {
    // With no pending phase nothing is requested, and the login screen keeps the phase it opened
    // with.
    if (pending) commands.set_state(pending->phase);
}

void clear_pending_login_phase(engine::Commands commands) { commands.remove_resource<PendingLoginPhase>(); }

void on_end_game_session(engine::Trigger<core::session::EndGameSession> event, engine::Commands commands) {
    logger()->info("session ended: {}", event->reason);
    // Queued ahead of the state change so that the phase is in place when
    // apply_pending_login_phase looks for it on entering the screen.
    commands.insert_resource(PendingLoginPhase{LoginPhase::CharacterList});
    commands.set_state(core::GameState::LoginScreen);
}

void on_login_error(engine::Trigger<network::events::LoginError>, engine::OptRes<engine::State<core::GameState>> state,
                    engine::ResMut<PendingLoginError> pending_error, engine::Commands commands) {
    // Outside Connecting the event changes nothing, so a late one cannot pull the player out of
    // another screen.
    if (connecting(state)) back_to_login_form(pending_error, commands, kLoginFailedTitle, kLoginFailedText);
}

void on_connection_lost(engine::Trigger<network::events::ConnectionLost>,
                        engine::OptRes<engine::State<core::GameState>> state,
                        engine::ResMut<PendingLoginError> pending_error, engine::Commands commands) {
    if (connecting(state)) back_to_login_form(pending_error, commands, kConnectionErrorTitle, kCannotConnectText);
}

}  // namespace game_ui::login
