#include "src/items/plugin.hpp"

#include "src/core/animation/tick.hpp"
#include "src/core/game_state.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/items/material/item_instance.hpp"
#include "src/items/material/item_material.hpp"
#include "src/items/ui_item.hpp"

#include "engine/state/state.hpp"

namespace items {

void ItemsPlugin::build(engine::App& app) const {
    app.add_plugin(core::instances::InstancedMaterialPlugin<material::ItemMaterial>{});
    app.init_resource<core::instances::InstanceManager<material::ItemInstance>>();
    app.add_systems(engine::Update, engine::named<&ui_item::animate_ui_items>())
        .after<core::animation::AnimationSet>()
        .run_if(engine::in_state(core::GameState::InGame));
}

}  // namespace items
