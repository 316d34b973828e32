#pragma once
// The frame's side of the client version check: one check at start-up and
// one per CheckVersion, each in a background task whose verdict a system
// collects into VersionCheck.
#include "engine/ecs/ecs.hpp"
#include "engine/task/task.hpp"
#include "src/network/account_site.hpp"
#include "src/network/io_pool.hpp"
#include "src/network/version/version.hpp"

namespace network::version {

// The running check. Replacing it abandons the older task's verdict.
struct VersionCheckTask {
    engine::Task<VersionCheck> task;
};

void start_version_check(engine::Commands commands);

// Sets VersionCheck to Pending and starts a check.
void on_check_version(engine::Trigger<CheckVersion> event, engine::ResMut<VersionCheck> check,
                      engine::Res<IoTaskPool> pool, engine::OptRes<AccountSite> site, engine::Commands commands);

// Runs only while VersionCheckTask exists; takes the verdict of a finished task.
void poll_version_check(engine::Commands commands, engine::ResMut<VersionCheckTask> running,
                        engine::ResMut<VersionCheck> check);

}  // namespace network::version
