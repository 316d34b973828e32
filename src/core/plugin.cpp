#include "src/core/plugin.hpp"

#include "src/core/animation/tick.hpp"
#include "src/core/assets/game_assets_loaded.hpp"
#include "src/core/assets/load_tasks.hpp"
#include "src/core/effects/effect_instance.hpp"
#include "src/core/effects/effect_material.hpp"
#include "src/core/game_state.hpp"
#include "src/core/instances/instance_manager.hpp"
#include "src/core/instances/instanced_material.hpp"
#include "src/core/session/cleanup.hpp"
#include "src/core/session/session.hpp"
#include "src/network/io_pool.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/core/spells/spell_list.hpp"
#include "src/core/status/player_statuses.hpp"
#include "src/core/status/status.hpp"
#include "src/core/systems/ping.hpp"

namespace core {

// The registrations run in this order; a row whose module is not built yet
// is a marked line saying what goes there.
void CorePlugin::build(engine::App& app) const {
    app.add_plugin(instances::InstancedMaterialPlugin<effects::EffectMaterial>{});

    // The catalogue reads run on the I/O pool (the network module shares it).
    app.init_resource<network::IoTaskPool>();
    // Both flags false until the catalogues are loaded (pool_load_task).
    app.insert_resource(assets::GameAssetsLoaded{});
    app.insert_resource(systems::PingState{});
    app.insert_resource(systems::PingTimer{});
    app.insert_resource(spells::SpellBook{});
    app.insert_resource(spells::SpellCooldowns{});

    app.add_observer(engine::named<&spells::on_spell_list>());

    app.insert_resource(status::PlayerStatuses{});

    app.add_observer(engine::named<&status::on_player_status_updated>());

    app.init_resource<instances::InstanceManager<effects::EffectInstance>>();
    app.add_plugin(sheet_eviction::SheetEvictionPlugin{});
    app.add_systems(engine::Startup, engine::named<&assets::start_load_tasks>());
    // TODO(effects): core::effects::setup_resources joins start_load_tasks in Startup,
    //   no ordering between them.
    // The two catalogue pollers and the ping sender: no order among them, each
    // under its own condition.
    app.add_systems(engine::FixedUpdate, engine::named<&assets::pool_load_task>())
        .run_if(engine::resource_exists<assets::LoadTasks>());
    app.add_systems(engine::FixedUpdate,
                    engine::named<&assets::pool_all_assets_loaded>())
        .run_if(engine::resource_exists<assets::GameAssetsLoaded>());
    app.add_systems(engine::FixedUpdate, engine::named<&systems::send_ping>())
        .run_if(engine::in_state(GameState::InGame));
    // TODO(text): core::text::despawn_text_messages in Update while InGame.
    // TODO(text): core::text::place_text_messages in PostUpdate while InGame, after
    //   UiLayoutSet, before TransformPropagateSet.
    // TODO(floating_text): tick_hit_points with tick_speech_blocks in Update while InGame.
    // TODO(floating_text): resolve_speech_collisions with position_floating_texts in
    //   PostUpdate while InGame, after WorldTextLayoutSet, before TransformPropagateSet.
    // AnimationSet is used here, not configured: the record writers of the
    // other modules order themselves after it.
    app.add_systems(engine::Update,
                    engine::named<&animation::tick_sprite_animators>())
        .in_set<animation::AnimationSet>()
        .run_if(engine::in_state(GameState::InGame));
    // TODO(effects): despawn_finished_effects with update_effect_instances in Update
    //   while InGame, after AnimationSet.
    // TODO(effects): core::effects::upload_effect_buffer in PostUpdate while InGame.
    // TODO(text): observers core::text::on_text_message, core::floating_text::on_floating_text.
    // TODO(missiles): core::missiles::fly_missiles in Update while InGame.
    // TODO(effects): observers on_show_effect, on_remove_effect, on_sheet_evicted
    //   (effects) and on_launch_missile, on_remove_missile (missiles).

    const engine::OnExit leaving_game(GameState::InGame);
    app.configure_sets(leaving_game, engine::set<session::SessionCleanup>());

    app.add_systems(leaving_game, engine::group(engine::named<&session::cleanup_session>()))
        .in_set<session::SessionCleanup>();
    // TODO(effects, missiles, floating_text, text): their cleanup_session systems
    //   join the group above.
}

}  // namespace core
