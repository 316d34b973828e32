#include "src/items/plugin.hpp"

#include "src/core/animation/tick.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/shared/core/session.hpp"
#include "src/core/sprite/appearances.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/shared/core/frame_steps.hpp"
#include "src/items/container.hpp"
#include "src/items/inventory.hpp"
#include "src/items/instancing.hpp"
#include "src/items/material/item_instance.hpp"
#include "src/items/material/item_material.hpp"
#include "src/items/session.hpp"
#include "src/items/split_dialog.hpp"
#include "src/items/ui_item.hpp"
#include "src/map/viewport.hpp"

#include "engine/state/state.hpp"

namespace items {

// The registrations run in this order; a row whose module is not built yet
// is a marked line saying what goes there.
void ItemsPlugin::build(engine::App& app) const {
    using core::GameState;
    const auto in_game = [] { return engine::in_state(GameState::InGame); };

    app.add_plugin(core::instances::InstancedMaterialPlugin<material::ItemMaterial>{});
    // The split dialog's slider is the engine interface's, added with it.

    app.init_resource<instancing::ItemInstances>();
    app.init_resource<instancing::ChangedTileQueue>();
    app.init_resource<instancing::ItemState>();

    app.add_systems(engine::Startup, engine::named<&instancing::setup_resources>())
        .in_set(core::instances::InstanceTable::Items);
    // The rebuild and the record updates both write the instance table:
    // chained, the rebuild first, after the eviction and the animation step.
    // Sprites come from the catalogues, so nothing is drawn (and the queue
    // waits) until they have loaded.
    app.add_systems(engine::Update, engine::chain(engine::named<&instancing::process_tile_changed>(),
                                                  engine::named<&instancing::update_item_instances>()))
        .after<map::viewport::ViewportEviction>()
        .after<core::animation::AnimationSet>()
        .run_if(in_game() && engine::resource_exists<core::sprite::Appearances>());
    app.add_systems(engine::Update, engine::named<&ui_item::animate_ui_items>())
        .after<core::animation::AnimationSet>()
        .in_set(core::UpdateStep::ItemWindows)
        .run_if(in_game());
    app.add_systems(engine::PostUpdate,
                    engine::named<&instancing::upload_instance_buffer>())
        .in_set(core::instances::InstanceTable::Items)
        .run_if(in_game());
    app.add_systems(engine::OnExit(GameState::InGame),
                    engine::named<&session::cleanup_session>())
        .in_set<core::session::SessionCleanup>();

    app.add_observer(engine::named<&instancing::on_remove_item>());
    app.add_observer(engine::named<&instancing::on_sheet_evicted>());
    add_item_windows(app);
}

void add_item_windows(engine::App& app) {
    // The inventory window opens in the game interface's right dock, under
    // the minimap, when there is a game interface.
    app.add_systems(engine::OnEnter(core::GameState::InGame), engine::named<&inventory::spawn_inventory_ui>())
        .in_set(core::EnterGameStep::Inventory)
        .run_if(engine::resource_exists<game_ui::assets::GameUiAssets>());
    // Chained: the split dialog and the capacity readout both write texts,
    // the container and the inventory both add icons' atlas layouts.
    app.add_systems(engine::Update, engine::chain(engine::named<&ui_item::move_dragged_item>(),
                                                  engine::named<&split_dialog::sync_split_slider>(),
                                                  engine::named<&container::container_content_changed>(),
                                                  engine::named<&inventory::update_inventory_ui>(),
                                                  engine::named<&inventory::update_capacity>()))
        .in_set(core::UpdateStep::ItemWindows)
        // With the game interface and player control, as the client has them.
        .run_if(engine::in_state(core::GameState::InGame) &&
                engine::resource_exists<game_ui::assets::GameUiAssets>() &&
                engine::resource_exists<player::interaction::hover::MouseHoverState>());
    app.add_observer(engine::named<&split_dialog::on_open_split_dialog>());
    app.add_observer(engine::named<&split_dialog::on_split_dialog_button>());
    app.add_observer(engine::named<&ui_item::item_drag_started>());
    app.add_observer(engine::named<&ui_item::item_drag_ended>());
    app.add_observer(engine::named<&container::on_open_container>());
    app.add_observer(engine::named<&container::on_update_container>());
    app.add_observer(engine::named<&container::on_container_closed_by_server>());
    app.add_observer(engine::named<&container::on_container_ui_closed>());
    app.add_observer(engine::named<&container::on_open_parent_container>());
}

}  // namespace items
