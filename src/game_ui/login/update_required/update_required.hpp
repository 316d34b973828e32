#pragma once
// "Update Required": shown when the account site requires another client
// version, with one button that opens the download page in the browser. The
// phase leads nowhere else; the dialog stays until the program ends.
#include "engine/ecs/ecs.hpp"
#include "engine/state/state.hpp"
#include "engine/window/window.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/shared/game_ui/login_states.hpp"
#include "src/game_ui/modal.hpp"
#include "src/network/version/version.hpp"

#include <string>
#include <string_view>

namespace game_ui::login::update_required {

// On the dialog's root.
struct UpdateRequiredDialog {};

// "Velmoran 0.3.0 is required; this is 0.2.0.\nDownload it from https://…"
std::string update_message(std::string_view required, std::string_view download_url);

// Whether `url` is an http or https address, the only kind the download
// button hands to the browser: the address comes from the account site.
bool is_web_address(std::string_view url);

// Each frame on the login screen: an Outdated verdict replaces whatever
// the login screen shows with the dialog. No verdict at all (an interface
// run without the network module) is not Outdated, here and for the button.
void route_to_update_required(engine::OptRes<network::version::VersionCheck> check,
                              engine::OptRes<engine::State<LoginPhase>> phase, engine::Commands commands);

// On entering UpdateRequired: the dialog, while the verdict is Outdated.
void spawn_update_required(engine::Commands commands, engine::Res<network::version::VersionCheck> check,
                           engine::Res<assets::GameUiAssets> assets, engine::ResMut<modal::ModalOrder> order);

// "Open download page": opens the download address in the default browser,
// if it is a web address and the verdict is still Outdated. The dialog stays.
void on_update_required_button(engine::Trigger<modal::DialogButtonPressed> event,
                               engine::Query<engine::Entity, engine::With<UpdateRequiredDialog>> dialogs,
                               engine::OptRes<network::version::VersionCheck> check,
                               engine::OptRes<engine::window::Desktop> desktop);

// On leaving UpdateRequired.
void despawn_update_required(engine::Commands commands,
                             engine::Query<engine::Entity, engine::With<UpdateRequiredDialog>> dialogs);

}  // namespace game_ui::login::update_required
