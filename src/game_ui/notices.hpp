#pragma once
// The notices that end play without the player asking for it: death, a lost
// connection, and server data this client does not know (it is outdated).
// Each is a message dialog with one "Ok"; dismissing the first two ends the
// session with its reason, dismissing the third quits the program.
#include "engine/ecs/ecs.hpp"
#include "engine/state/state.hpp"
#include "engine/ui/text_input.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/modal.hpp"
#include "src/network/events/events.hpp"
#include "src/network/systems/systems.hpp"

#include <string_view>

namespace game_ui::outdated {

// On the outdated notice's root.
struct ClientOutdatedModal {};

inline constexpr std::string_view kTitle = "Client Outdated";
inline constexpr std::string_view kText = "Your client is outdated. Please update to the newest version.";

// Once, in any state: the outdated notice. It stays until the program ends,
// whatever the game state does meanwhile.
void on_client_outdated(engine::Trigger<network::events::ClientOutdated> event,
                        engine::Query<engine::Entity, engine::With<ClientOutdatedModal>> notices,
                        engine::Res<assets::GameUiAssets> assets, engine::ResMut<modal::ModalOrder> order,
                        engine::Commands commands);

// Any button of the outdated notice quits the program.
void on_dismiss(engine::Trigger<modal::DialogButtonPressed> event,
                engine::Query<engine::Entity, engine::With<ClientOutdatedModal>> notices,
                engine::MessageWriter<engine::AppExit> exit);

}  // namespace game_ui::outdated

namespace game_ui::death {

// On the death notice's root.
struct DeathModal {};

inline constexpr std::string_view kTitle = "You're dead";
inline constexpr std::string_view kText =
    "Your journey ends here for now. The spirits will lead you back into the world, asking only a small "
    "price for it. \nClick \"Ok\" to play on.";

// In game, once: the death notice; play input stops and chat mode ends.
void on_player_died(engine::Trigger<network::events::PlayerDied> event,
                    engine::OptRes<engine::State<core::GameState>> state,
                    engine::Query<engine::Entity, engine::With<DeathModal>> notices,
                    engine::Res<assets::GameUiAssets> assets, engine::ResMut<modal::ModalOrder> order,
                    engine::ResMut<engine::ui::InputFocus> focus, engine::Commands commands);

// Any button of the death notice ends the session as Died.
void on_dismiss(engine::Trigger<modal::DialogButtonPressed> event,
                engine::Query<engine::Entity, engine::With<DeathModal>> notices, engine::Commands commands);

}  // namespace game_ui::death

namespace game_ui::disconnect {

// On the disconnection notice's root.
struct DisconnectedModal {};

inline constexpr std::string_view kTitle = "Connection Lost";
inline constexpr std::string_view kText = "You have been disconnected from the game server.";

// In game: the quiet end of a logout, or else the disconnection notice.
// Nothing while a death or disconnection notice is open (it decides the
// end), and no notice over the outdated one (only quitting helps then).
void on_connection_lost(
    engine::Trigger<network::events::ConnectionLost> event, engine::OptRes<engine::State<core::GameState>> state,
    engine::Query<engine::Entity, engine::Or<engine::With<DisconnectedModal>, engine::With<death::DeathModal>>>
        session_notices,
    engine::Query<engine::Entity, engine::With<outdated::ClientOutdatedModal>> outdated_notices,
    engine::OptRes<network::systems::LogoutRequested> logout, engine::Res<assets::GameUiAssets> assets,
    engine::ResMut<modal::ModalOrder> order, engine::ResMut<engine::ui::InputFocus> focus,
    engine::Commands commands);

// Any button of the disconnection notice ends the session as Disconnected.
void on_dismiss(engine::Trigger<modal::DialogButtonPressed> event,
                engine::Query<engine::Entity, engine::With<DisconnectedModal>> notices, engine::Commands commands);

}  // namespace game_ui::disconnect
