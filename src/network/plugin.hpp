#pragma once
// The network module's plugin: the game-server connection (opening, sending,
// receiving, logout, session clean-up) and the account-site requests. Building
// it starts no task and opens no connection.
#include "engine/app/app.hpp"

namespace network {

struct NetworkPlugin {
    void build(engine::App& app) const;
};

}  // namespace network
