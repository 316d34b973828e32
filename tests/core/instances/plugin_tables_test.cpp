// Each instanced kind's plugin inserts that kind's table, empty, at start-up:
// the core plugin the effects', the creature and item plugins their own.
#include "src/agent/material/agent_instance.hpp"
#include "src/agent/plugin.hpp"
#include "src/core/effects/effect_instance.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/core/plugin.hpp"
#include "src/items/material/item_instance.hpp"
#include "src/items/plugin.hpp"

#include <gtest/gtest.h>

namespace {

using core::instances::InstanceManager;

// The caller names the record type, and the plugin type is deduced from the argument.
template <class Record, class Plugin>
void expect_empty_table_from(Plugin plugin, const char* name) {
    // Adds the plugin's name to any failure below, as all three calls share these lines.
    SCOPED_TRACE(name);
    engine::App app;
    app.init_state(core::GameState::LoadingAssets);
    // The table must be absent beforehand, which shows that the plugin is what inserts it.
    EXPECT_EQ(app.world().resource<InstanceManager<Record>>(), nullptr);
    app.add_plugin(plugin);
    // Looked up without running a frame, so the table has to be there as soon as the plugin is
    // added.
    const auto* table = app.world().resource<InstanceManager<Record>>();
    // A failure returns from this helper only, so the remaining plugins are still checked.
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->records().empty());
    EXPECT_TRUE(table->free_slots().empty());
    EXPECT_FALSE(table->dirty());
}

TEST(InstanceTables, EachKindsPluginInsertsItsEmptyTable) {
    expect_empty_table_from<core::effects::EffectInstance>(core::CorePlugin{}, "CorePlugin");
    expect_empty_table_from<agent::material::AgentInstance>(agent::AgentPlugin{}, "AgentPlugin");
    expect_empty_table_from<items::material::ItemInstance>(items::ItemsPlugin{}, "ItemsPlugin");
}

}  // namespace
