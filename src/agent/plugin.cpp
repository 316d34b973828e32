#include "src/agent/plugin.hpp"

#include "src/agent/material/agent_material.hpp"
#include "src/core/instances/instanced_material.hpp"

namespace agent {

void AgentPlugin::build(engine::App& app) const {
    app.add_plugin(core::instances::InstancedMaterialPlugin<material::AgentMaterial>{});
}

}  // namespace agent
