/*
 * Wires the map module into the app: first the resources its systems use, then the nested minimap
 * plugin, the observers and the systems stage by stage. A frame in game runs the creature stacks
 * in PreUpdate, eviction in Update, floors and draw order in PostUpdate, and the save on a closing
 * window in Last. Leaving the game runs the session cleanup.
 */
#include "src/map/plugin.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/shared/core/session.hpp"
#include "src/shared/core/frame_steps.hpp"
#include "src/map/draw_order.hpp"
#include "src/map/events.hpp"
#include "src/map/floors.hpp"
#include "src/map/minimap.hpp"
#include "src/map/minimap_ui.hpp"
#include "src/map/session.hpp"
#include "src/map/storage.hpp"
#include "src/map/tile_agents.hpp"
#include "src/map/viewport.hpp"
#include "src/network/io_pool.hpp"

#include "engine/window/window.hpp"

namespace map {

// The registrations run in this order.
void MapPlugin::build(engine::App& app) const {
    using core::GameState;
    const auto in_game = [] { return engine::in_state(GameState::InGame); };

    app.init_resource<storage::Map>();
    app.init_resource<draw_order::DrawOrigin>();
    app.init_resource<viewport::ViewportCenter>();
    app.init_resource<minimap::MinimapData>();
    app.init_resource<minimap::SaveTimer>();
    // The minimap's writer runs on the I/O pool, which the network module
    // otherwise brings; whichever plugin comes first inserts it.
    app.init_resource<network::IoTaskPool>();

    app.add_plugin(minimap_ui::MinimapPlugin{});

    app.add_observer(engine::named<&events::on_describe_map>());
    app.add_observer(engine::named<&events::on_tile_changed>());

    // Not tied to the game state: both run once, when the app starts.
    app.add_systems(engine::Startup,
                    engine::group(engine::named<&minimap::load_from_disk>(),
                                  engine::named<&floors::setup_floors>()));
    // The order matters: the first system fills the changed stacks that the second takes.
    // Reversed, a creature's slot would lag behind its tile by a frame.
    app.add_systems(engine::PreUpdate,
                    engine::chain(engine::named<&tile_agents::sync_tile_agents>(),
                                  engine::named<&tile_agents::restack_tile_agents>()))
        .run_if(in_game());
    app.add_systems(engine::Update,
                    engine::named<&viewport::evict_outside_viewport>())
        .in_set<viewport::ViewportEviction>()
        .run_if(in_game());
    // Floors are shown or hidden before visibility is propagated, so a
    // change reaches the drawing in its own frame.
    app.add_systems(engine::PostUpdate,
                    engine::named<&floors::update_floors_visibility>())
        .before<engine::VisibilityPropagateSet>();
    app.configure_sets(engine::PostUpdate,
                       engine::set<draw_order::DrawOrderSet>()
                           .before<engine::TransformPropagateSet>()
                           .in_set(engine::set_key(core::PlaceStep::DrawOrder)));
    // Chained so that the order is applied against this frame's origin, not the last one's.
    app.add_systems(engine::PostUpdate,
                    engine::chain(engine::named<&draw_order::update_draw_origin>(),
                                  engine::named<&draw_order::apply_draw_order>()))
        .in_set<draw_order::DrawOrderSet>();
    // Saves during play; what is still dirty at the end is left to the cleanup or the close
    // handler below.
    app.add_systems(engine::FixedUpdate,
                    engine::named<&minimap::save_dirty_chunks>())
        .run_if(in_game());
    app.add_systems(engine::OnExit(GameState::InGame),
                    engine::named<&session::cleanup_session>())
        .in_set<core::session::SessionCleanup>();
    // The message check joins the state check because the reader needs its message storage, which
    // an app without windows may lack.
    app.add_systems(engine::Last,
                    engine::named<&session::flush_minimap_on_close>())
        .run_if(engine::resource_exists<engine::Messages<engine::window::WindowCloseRequested>>() && in_game());
}

}  // namespace map
