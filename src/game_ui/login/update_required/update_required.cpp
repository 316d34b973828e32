/*
 * Moves the player to a dialog that names the required version and offers its download page once
 * the version check says this client is outdated. The router requests the phase, entering it
 * spawns the dialog, and leaving it removes the dialog again. Spawning and the button handler each
 * read the address from the VersionCheck resource, so the dialog keeps no copy beyond its text.
 * The UpdateRequiredDialog marker on the root ties button presses and removal to this dialog.
 */
#include "src/game_ui/login/update_required/update_required.hpp"

#include "src/logging/target.hpp"
#include "engine/text/components.hpp"
#include "engine/ui/text.hpp"
#include "src/shared/game_ui/style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace game_ui::login::update_required {

namespace {

auto logger() { return logging::target<"game_ui::login::update_required">(); }

// Used both to create the button and to recognise its press, so the two cannot drift apart.
constexpr std::string_view kDownloadButton = "download";

}  // namespace

std::string update_message(std::string_view required, std::string_view download_url) {
    return fmt::format("Velmoran {} is required; this is {}.\nDownload it from {}", required,
                       network::version::CLIENT_VERSION, download_url);
}

bool is_web_address(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

void route_to_update_required(engine::OptRes<network::version::VersionCheck> check,
                              engine::OptRes<engine::State<LoginPhase>> phase, engine::Commands commands) {
    if (!check || !check->is<network::version::VersionCheck::Outdated>()) return;
    // The verdict stays outdated from frame to frame, so without this test the phase would be
    // requested again on each of them.
    if (phase && phase->value == LoginPhase::UpdateRequired) return;
    commands.set_state(LoginPhase::UpdateRequired);
}

void spawn_update_required(engine::Commands commands, engine::Res<network::version::VersionCheck> check,
                           engine::Res<assets::GameUiAssets> assets, engine::ResMut<modal::ModalOrder> order) {
    const auto* outdated = std::get_if<network::version::VersionCheck::Outdated>(&check->verdict);
    // The phase can be entered by other means than the router; without an outdated verdict there
    // is no version or address to show, and no dialog is spawned.
    if (!outdated) return;
    const auto dialog =
        modal::ModalDialog{"Update Required",
                           {{modal::DialogButtonId::custom_id(kDownloadButton), "Open download page"}},
                           engine::ui::Val::px(300)}
            .spawn(commands, *assets, order.edit());
    // The marker has to sit on the root, since that is the entity compared with the pressed
    // button's dialog and the one despawned on leaving.
    commands.entity(dialog.root).insert(UpdateRequiredDialog{});
    const auto text = commands
                          .spawn(engine::ui::UiText{},
                                 style::interface_text(update_message(outdated->required, outdated->download_url),
                                                       assets->font_bold, style::kFontSize, style::kBodyWeight,
                                                       style::kTextGrey))
                          .id();
    commands.entity(dialog.content).add_child(text);
}

void on_update_required_button(engine::Trigger<modal::DialogButtonPressed> event,
                               engine::Query<engine::Entity, engine::With<UpdateRequiredDialog>> dialogs,
                               engine::OptRes<network::version::VersionCheck> check,
                               engine::OptRes<engine::window::Desktop> desktop) {
    // The observer hears button presses from other dialogs too, so both the dialog and the button
    // must match. The dialog is not closed here, which lets the player press the button again if
    // the browser did not open.
    if (!check || !dialogs.contains(event->dialog) ||
        event->button != modal::DialogButtonId::custom_id(kDownloadButton))
        return;
    const auto* outdated = std::get_if<network::version::VersionCheck::Outdated>(&check->verdict);
    if (!outdated) return;
    const std::string& url = outdated->download_url;
    if (!is_web_address(url)) {
        // The refused address is logged in quoted, escaped form, so control characters in it
        // cannot disturb the log line.
        logger()->error("not opening {:?} in a browser: only http and https addresses are opened", url);
        return;
    }
    // The desktop is an optional resource; where there is none, the press is logged as an error
    // and nothing else happens.
    if (!desktop) {
        logger()->error("could not open {} in a browser: no desktop to open it on", url);
        return;
    }
    if (auto opened = desktop->open_url(url); !opened)
        logger()->error("could not open {} in a browser: {}", url, opened.error());
}

void despawn_update_required(engine::Commands commands,
                             engine::Query<engine::Entity, engine::With<UpdateRequiredDialog>> dialogs) {
    // Goes through whatever dialogs carry the marker, so leaving the phase when none was spawned
    // does nothing.
    for (const auto dialog : dialogs) commands.despawn(dialog);
}

}  // namespace game_ui::login::update_required
