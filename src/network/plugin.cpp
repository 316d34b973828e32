#include "src/network/plugin.hpp"

#include "src/core/game_state.hpp"
#include "src/core/session/session.hpp"
#include "src/network/io_pool.hpp"
#include "src/network/session/session.hpp"
#include "src/network/systems/systems.hpp"

namespace network {

// The registrations run in this order; a row whose module is wired elsewhere
// is a marked line saying what goes there.
void NetworkPlugin::build(engine::App& app) const {
    using core::GameState;
    namespace sys = network::systems;

    if (!app.world().has_resource<IoTaskPool>()) app.insert_resource(IoTaskPool{});

    // TODO(version): resource VersionCheck, default Pending unless one exists already.
    // TODO(version): observer on_check_version.
    // TODO(version): system start_version_check in Startup.
    // TODO(version): system poll_version_check in Update while VersionCheckTask exists.
    app.add_observer(engine::named(&sys::on_connect, "network::systems::on_connect"));
    app.add_observer(engine::named(&sys::on_send_message, "network::systems::on_send_message"));
    app.add_observer(engine::named(&sys::on_login_error_cleanup, "network::systems::on_login_error_cleanup"));
    app.add_observer(engine::named(&sys::on_connection_lost_cleanup, "network::systems::on_connection_lost_cleanup"));
    app.add_observer(engine::named(&sys::on_client_outdated, "network::systems::on_client_outdated"));
    app.add_observer(engine::named(&sys::on_request_logout, "network::systems::on_request_logout"));
    // TODO(login): observer network::login::on_fetch_characters.
    // TODO(login): observer network::login::on_generate_game_token.
    app.add_systems(engine::Update, engine::named(&sys::receive_messages, "network::systems::receive_messages"))
        .in_set<sys::ReceiveMessages>()
        .run_if(engine::resource_exists<sys::ConnectionState>());
    app.add_systems(engine::Update, engine::named(&sys::expire_logout_request, "network::systems::expire_logout_request"))
        .run_if(engine::resource_exists<sys::LogoutRequested>());
    // TODO(login): systems network::login::pool_login_task and
    //   network::login::pool_generate_game_token as one group in Update while LoginScreen.
    app.add_systems(engine::OnEnter(GameState::Connecting), engine::named(&sys::connect, "network::systems::connect"));
    app.add_systems(engine::OnExit(GameState::InGame),
                    engine::named(&session::cleanup_session, "network::session::cleanup_session"))
        .in_set<core::session::SessionCleanup>();
}

}  // namespace network
