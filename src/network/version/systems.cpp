/*
 * Runs the client version check off the frame. A CheckVersion event sets the shared verdict to
 * Pending and starts a pool task; the poll moves the finished verdict into VersionCheck and drops
 * the task resource. The start-up check raises the same event, so both share one handler.
 */
#include "src/network/version/systems.hpp"

#include "src/logging/target.hpp"

#include <utility>

namespace network::version {

namespace {
auto logger() { return logging::target<"network::version">(); }
}  // namespace

void start_version_check(engine::Commands commands) { commands.trigger(CheckVersion{}); }

void on_check_version(engine::Trigger<CheckVersion>, engine::ResMut<VersionCheck> check,
                      engine::Res<IoTaskPool> pool, engine::OptRes<AccountSite> site, engine::Commands commands) {
    check.set(VersionCheck{VersionCheck::Pending{}});
    // The site is chosen here, on the frame's side; the task owns only that result.
    auto task = pool->pool->spawn([chosen = chosen_site(site)](std::stop_token stop) mutable {
        return request_client_version(site_or_configured(std::move(chosen)), std::move(stop));
    });
    commands.insert_resource(VersionCheckTask{std::move(task)});
}

void poll_version_check(engine::Commands commands, engine::ResMut<VersionCheckTask> running,
                        engine::ResMut<VersionCheck> check) {
    if (!running->task.is_ready()) return;
    // Taking the outcome uses the task up, so its resource is removed below, on failure too.
    auto outcome = running.bypass_change_detection().task.take();
    if (outcome) {
        check.set(std::move(outcome).value());
    } else {
        logger()->error("the version check task ended without a result: {}", outcome.error().message);
        check.set(VersionCheck{VersionCheck::Unreachable{}});
    }
    commands.remove_resource<VersionCheckTask>();
}

}  // namespace network::version
