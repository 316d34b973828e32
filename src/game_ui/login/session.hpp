#pragma once
// How the login screen is entered and left around a game session: the phase
// carried into it after a session, the return to the character list when a
// session ends, and the way back to the login form when the connection to
// the game server fails or the server refuses the character.
#include "engine/ecs/ecs.hpp"
#include "engine/state/state.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/shared/core/session.hpp"
#include "src/shared/game_ui/login_states.hpp"
#include "src/network/events/events.hpp"

#include <string_view>

namespace game_ui::login {

// The errors left for the login form when connecting fails.
inline constexpr std::string_view kLoginFailedTitle = "Login Failed";
inline constexpr std::string_view kLoginFailedText = "Your character could not be logged in. Please try again.";
inline constexpr std::string_view kConnectionErrorTitle = "Connection Error";
inline constexpr std::string_view kCannotConnectText = "Cannot connect to the game server.";

// On entering LoginScreen: opens the pending phase, if any. The resource
// stays until that phase removes it (or the login screen is left).
void apply_pending_login_phase(engine::OptRes<PendingLoginPhase> pending, engine::Commands commands);

// On leaving LoginScreen.
void clear_pending_login_phase(engine::Commands commands);

// Every end of a game session lands on the character list, whatever its reason.
void on_end_game_session(engine::Trigger<core::session::EndGameSession> event, engine::Commands commands);

// While Connecting: back to the login form with "Login Failed".
void on_login_error(engine::Trigger<network::events::LoginError> event,
                    engine::OptRes<engine::State<core::GameState>> state,
                    engine::ResMut<PendingLoginError> pending_error, engine::Commands commands);

// While Connecting: back to the login form with "Connection Error".
void on_connection_lost(engine::Trigger<network::events::ConnectionLost> event,
                        engine::OptRes<engine::State<core::GameState>> state,
                        engine::ResMut<PendingLoginError> pending_error, engine::Commands commands);

}  // namespace game_ui::login
