#include "src/agent/plugin.hpp"

#include "src/agent/components.hpp"
#include "src/agent/hud.hpp"
#include "src/agent/material/agent_instance.hpp"
#include "src/agent/material/agent_material.hpp"
#include "src/core/game_state.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/map/tile_agents.hpp"

#include "engine/state/state.hpp"

namespace agent {

void AgentPlugin::build(engine::App& app) const {
    app.add_plugin(core::instances::InstancedMaterialPlugin<material::AgentMaterial>{});
    app.init_resource<core::instances::InstanceManager<material::AgentInstance>>();
    app.add_systems(engine::Update, engine::named<&hud::resize_hud_fill>())
        .run_if(engine::in_state(core::GameState::InGame));
    // Every creature has a place in its tile's stack, 0 until restacked.
    app.register_required<components::Agent, map::tile_agents::StackSlot>();
}

}  // namespace agent
