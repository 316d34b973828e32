#pragma once
// The creature module's plugin: creatures, their material and instance table.
#include "engine/app/app.hpp"

namespace agent {

struct AgentPlugin {
    void build(engine::App& app) const;
};

}  // namespace agent
