#include "src/items/plugin.hpp"

#include "src/core/instances/instanced_material.hpp"
#include "src/items/material/item_instance.hpp"
#include "src/items/material/item_material.hpp"

namespace items {

void ItemsPlugin::build(engine::App& app) const {
    app.add_plugin(core::instances::InstancedMaterialPlugin<material::ItemMaterial>{});
    app.init_resource<core::instances::InstanceManager<material::ItemInstance>>();
}

}  // namespace items
