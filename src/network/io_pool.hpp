#pragma once
// The worker threads for the network's blocking background work (the game
// connection, the account-site requests), as a resource. Dropping the last
// reference asks running tasks to stop and joins the workers.
#include "engine/task/task_pool.hpp"

#include <memory>

namespace network {

struct IoTaskPool {
    std::shared_ptr<engine::TaskPool> pool = std::make_shared<engine::TaskPool>();
};

}  // namespace network
