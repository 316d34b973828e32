#include "src/game_ui/login/update_required/update_required.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace game_ui::login::update_required {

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

void route_to_update_required(engine::Res<network::version::VersionCheck> check,
                              engine::OptRes<engine::State<LoginPhase>> phase, engine::Commands commands) {
    if (!check->is<network::version::VersionCheck::Outdated>()) return;
    if (phase && phase->value == LoginPhase::UpdateRequired) return;
    commands.set_state(LoginPhase::UpdateRequired);
}

void despawn_update_required(engine::Commands commands,
                             engine::Query<engine::Entity, engine::With<UpdateRequiredDialog>> dialogs) {
    for (const auto dialog : dialogs) commands.despawn(dialog);
}

}  // namespace game_ui::login::update_required
