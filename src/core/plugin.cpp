#include "src/core/plugin.hpp"

#include "src/core/game_state.hpp"
#include "src/core/session/cleanup.hpp"
#include "src/core/session/session.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/core/status/player_statuses.hpp"
#include "src/core/systems/ping.hpp"

namespace core {

// The registrations run in this order; a row whose module is not built yet
// is a marked line saying what goes there.
void CorePlugin::build(engine::App& app) const {
    // TODO(effects): the instanced 2-D material of effects and missiles (EffectMaterial).

    app.insert_resource(systems::PingState{});
    app.insert_resource(systems::PingTimer{});
    app.insert_resource(spells::SpellBook{});
    app.insert_resource(spells::SpellCooldowns{});

    // TODO(spells): observer core::spells::on_spell_list.

    app.insert_resource(status::PlayerStatuses{});

    // TODO(status): observer core::status::on_player_status_updated.

    // TODO(instances): InstanceManager<EffectInstance> and SheetEviction resources.
    // TODO(sheet_eviction): core::sheet_eviction::sweep_sheets in Update, run while
    //   Appearances exists and a repeating 1-second real-time timer has just finished.
    // TODO(assets): core::assets::start_load_tasks with core::effects::setup_resources
    //   in Startup, no ordering between them.
    // TODO(assets): core::assets::pool_load_task (while LoadTasks exists) and
    //   core::assets::pool_all_assets_loaded (while GameAssetsLoaded exists) in FixedUpdate.
    app.add_systems(engine::FixedUpdate, engine::named(&systems::send_ping, "core::systems::send_ping"))
        .run_if(engine::in_state(GameState::InGame));
    // TODO(text): core::text::despawn_text_messages in Update while InGame.
    // TODO(text): core::text::place_text_messages in PostUpdate while InGame, after
    //   UiLayoutSet, before TransformPropagateSet.
    // TODO(floating_text): tick_hit_points with tick_speech_blocks in Update while InGame.
    // TODO(floating_text): resolve_speech_collisions with position_floating_texts in
    //   PostUpdate while InGame, after WorldTextLayoutSet, before TransformPropagateSet.
    // TODO(animation): core::animation::tick_sprite_animators in Update while InGame,
    //   in AnimationSet.
    // TODO(effects): despawn_finished_effects with update_effect_instances in Update
    //   while InGame, after AnimationSet.
    // TODO(effects): core::effects::upload_effect_buffer in PostUpdate while InGame.
    // TODO(text): observers core::text::on_text_message, core::floating_text::on_floating_text.
    // TODO(missiles): core::missiles::fly_missiles in Update while InGame.
    // TODO(effects): observers on_show_effect, on_remove_effect, on_sheet_evicted
    //   (effects) and on_launch_missile, on_remove_missile (missiles).

    const engine::OnExit leaving_game(GameState::InGame);
    app.configure_sets(leaving_game, engine::set<session::SessionCleanup>());

    app.add_systems(leaving_game, engine::group(engine::named(&session::cleanup_session, "core::session::cleanup_session")))
        .in_set<session::SessionCleanup>();
    // TODO(effects, missiles, floating_text, text): their cleanup_session systems
    //   join the group above.
}

}  // namespace core
