#include "src/agent/plugin.hpp"

#include "src/shared/agent/components.hpp"
#include "src/agent/events.hpp"
#include "src/agent/hud.hpp"
#include "src/agent/instancing.hpp"
#include "src/agent/material/agent_instance.hpp"
#include "src/agent/material/agent_material.hpp"
#include "src/agent/movement.hpp"
#include "src/agent/session.hpp"
#include "src/agent/viewport.hpp"
#include "src/core/animation/tick.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/shared/core/session.hpp"
#include "src/shared/core/frame_steps.hpp"
#include "src/map/draw_order.hpp"
#include "src/map/tile_agents.hpp"
#include "src/network/systems/systems.hpp"

#include "engine/transform/plugin.hpp"

namespace agent {

// The registrations run in this order.
void AgentPlugin::build(engine::App& app) const {
    using core::GameState;
    const auto in_game = [] { return engine::in_state(GameState::InGame); };

    app.add_plugin(core::instances::InstancedMaterialPlugin<material::AgentMaterial>{});
    app.init_resource<instancing::AgentInstances>();
    // Every creature has a place in its tile's stack, 0 until restacked.
    app.register_required<components::Agent, map::tile_agents::StackSlot>();
    app.add_systems(engine::Startup, engine::named<&instancing::init_instances_buffer>())
        .in_set(core::instances::InstanceTable::Agents);
    app.add_observer(engine::named<&instancing::on_sheet_evicted>());

    // Named here too, so that the order below holds in an app without the
    // network module (the local tools and tests).
    app.configure_sets(engine::Update, engine::set<network::systems::ReceiveMessages>(),
                       engine::set(core::UpdateStep::World));
    // This frame's moves are handled before creatures advance; what each
    // system queues is applied before the next, so a step that ends can
    // start the next queued one in the same frame.
    app.add_systems(engine::Update, engine::chain(engine::named<&movement::move_agent>(),
                                                  engine::named<&movement::process_agent_move_queues>(),
                                                  engine::named<&movement::teleport_agents>()))
        .in_set<movement::AgentMovementSet>()
        .after<network::systems::ReceiveMessages>()
        .after(core::UpdateStep::World)
        .run_if(in_game());
    // The animation state follows this frame's steps; the records follow
    // the animation step and the state.
    app.add_systems(engine::Update, engine::chain(engine::named<&instancing::set_agent_animation_state>(),
                                                  engine::named<&instancing::update_agent_instances>()))
        .after<movement::AgentMovementSet>()
        .after<core::animation::AnimationSet>()
        .run_if(in_game());
    app.add_systems(engine::PostUpdate, engine::chain(engine::named<&instancing::sync_hover_highlight>(),
                                                      engine::named<&instancing::upload_instance_buffer>()))
        .in_set(core::instances::InstanceTable::Agents)
        .run_if(in_game());
    app.add_systems(engine::PostUpdate, engine::named<&movement::sync_agent_draw_order>())
        .before<map::draw_order::DrawOrderSet>()
        .in_set(core::PlaceStep::Creatures)
        .run_if(in_game());

    app.add_systems(engine::Update, engine::named<&hud::apply_hud_settings>())
        .in_set(core::UpdateStep::WorldPictures)
        .run_if(in_game());
    // Ratios, then levels and fill sizes, then colours. The sprite and
    // level writers are chained so that none of them races another.
    app.add_systems(engine::Update, engine::chain(engine::named<&hud::update_hud_bar_ratios>(),
                                                  engine::named<&hud::update_hud_bar_health_state>(),
                                                  engine::named<&hud::update_display_name_health_state>(),
                                                  engine::named<&hud::update_display_name_color>(),
                                                  engine::named<&hud::update_hud_bar_colors>(),
                                                  engine::named<&hud::resize_hud_fill>(),
                                                  engine::named<&world_hud::resize_world_hud_fill>(),
                                                  engine::named<&world_hud::update_world_hud_bar_colors>()))
        .in_set(core::UpdateStep::WorldPictures)
        .run_if(in_game());
    app.add_systems(engine::PostUpdate, engine::chain(engine::named<&viewport::hide_agents_outside_viewport>(),
                                                      engine::named<&hud::update_hud_visibility>()))
        .before<engine::VisibilityPropagateSet>()
        .in_set(core::PlaceStep::Creatures)
        .run_if(in_game());

    app.add_systems(engine::OnExit(GameState::InGame), engine::named<&session::cleanup_session>())
        .in_set<core::session::SessionCleanup>();

    app.add_observer(engine::named<&movement::on_start_agent_move>());
    app.add_observer(engine::named<&movement::on_agent_change_direction>());
    app.add_observer(engine::named<&movement::on_update_elevation>());
    app.add_observer(engine::named<&movement::on_teleport_agent>());
    app.add_observer(engine::named<&events::on_spawn_agent>());
    app.add_observer(engine::named<&events::on_move_agent>());
    app.add_observer(engine::named<&events::on_remove_agent>());
    app.add_observer(engine::named<&events::on_agent_life_changed>());
    app.add_observer(engine::named<&events::on_agent_mana_changed>());
    app.add_observer(engine::named<&events::on_agent_speed_updated>());
}

}  // namespace agent
