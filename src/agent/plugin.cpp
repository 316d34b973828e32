#include "src/agent/plugin.hpp"

#include "src/agent/material/agent_instance.hpp"
#include "src/agent/material/agent_material.hpp"
#include "src/core/instances/instanced_material.hpp"

namespace agent {

void AgentPlugin::build(engine::App& app) const {
    app.add_plugin(core::instances::InstancedMaterialPlugin<material::AgentMaterial>{});
    app.init_resource<core::instances::InstanceManager<material::AgentInstance>>();
}

}  // namespace agent
