#include "src/network/plugin.hpp"

namespace network {

void NetworkPlugin::build(engine::App& app) const {
    (void)app;
    // TODO(version): resource VersionCheck (default Pending unless present).
    // TODO(version): observer network::version::on_check_version.
    // TODO(version): system start_version_check in Startup.
    // TODO(version): system poll_version_check in Update while VersionCheckTask exists.
    // TODO(connection): the connection observers and systems.
    // TODO(login): observer network::login::on_fetch_characters.
    // TODO(login): observer network::login::on_generate_game_token.
    // TODO(login): systems network::login::pool_login_task and
    //   network::login::pool_generate_game_token as one group in Update while LoginScreen.
}

}  // namespace network
