#pragma once
// The creature module's plugin: creatures, their material and instance table.
#include "engine/app/app.hpp"

namespace agent {

struct AgentPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace agent
