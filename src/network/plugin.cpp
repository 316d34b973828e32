/*
 * Wires the network code into the app: resources first, then observers that react to events and
 * systems that run by stage or state. A connection starts when Connecting is entered: connect
 * triggers the event on_connect handles, and from then on receive_messages runs each update.
 * Leaving InGame runs the clean-up. Several systems are gated on a resource, so inserting or
 * removing that resource switches them on or off.
 */
#include "src/network/plugin.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/shared/core/session.hpp"
#include "src/shared/core/frame_steps.hpp"
#include "src/network/io_pool.hpp"
#include "src/network/login/tasks.hpp"
#include "src/network/session/session.hpp"
#include "src/network/systems/systems.hpp"
#include "src/network/version/systems.hpp"

namespace network {

// The registrations run in this order.
void NetworkPlugin::build(engine::App& app) const {
    using core::GameState;
    namespace sys = network::systems;

    app.init_resource<IoTaskPool>();

    app.init_resource<version::VersionCheck>();
    app.add_observer(engine::named<&version::on_check_version>());
    app.add_systems(engine::Startup, engine::named<&version::start_version_check>());
    // Polling goes on only while a VersionCheckTask exists, so it costs nothing before the check
    // starts or after its task is removed.
    app.add_systems(engine::Update, engine::named<&version::poll_version_check>())
        .run_if(engine::resource_exists<version::VersionCheckTask>());
    app.add_observer(engine::named<&sys::on_connect>());
    app.add_observer(engine::named<&sys::on_send_message>());
    app.add_observer(engine::named<&sys::on_login_error_cleanup>());
    app.add_observer(engine::named<&sys::on_connection_lost_cleanup>());
    app.add_observer(engine::named<&sys::on_client_outdated>());
    app.add_observer(engine::named<&sys::on_request_logout>());
    app.add_observer(engine::named<&login::on_fetch_characters>());
    app.add_observer(engine::named<&login::on_generate_game_token>());
    // receive_messages demands a ConnectionState, so the condition keeps it from running when
    // there is no connection.
    app.add_systems(engine::Update, engine::named<&sys::receive_messages>())
        .in_set<sys::ReceiveMessages>()
        .run_if(engine::resource_exists<sys::ConnectionState>());
    // The logout window ticks only while LogoutRequested exists; the system removes that resource
    // itself when the timer finishes.
    app.add_systems(engine::Update, engine::named<&sys::expire_logout_request>())
        .run_if(engine::resource_exists<sys::LogoutRequested>());
    // Both settle into the login screen's pending error, after the screen's
    // own systems (core::UpdateStep::Interface, named here for apps without
    // the interface); the sign-in comes before the token it leads to.
    app.configure_sets(engine::Update, engine::set(core::UpdateStep::Interface));
    app.add_systems(engine::Update,
                    engine::chain(engine::named<&login::pool_login_task>(),
                                  engine::named<&login::pool_generate_game_token>()))
        .after(core::UpdateStep::Interface)
        .run_if(engine::in_state(GameState::LoginScreen));
    app.add_systems(engine::OnEnter(GameState::Connecting), engine::named<&sys::connect>());
    app.add_systems(engine::OnExit(GameState::InGame),
                    engine::named<&session::cleanup_session>())
        .in_set<core::session::SessionCleanup>();
}

}  // namespace network
