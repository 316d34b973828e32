#include "src/core/plugin.hpp"

#include "src/core/animation/tick.hpp"
#include "src/core/assets/game_assets_loaded.hpp"
#include "src/core/assets/load_tasks.hpp"
#include "src/core/effects/effects.hpp"
#include "src/core/floating_text/floating_text.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/core/missiles/missiles.hpp"
#include "src/core/session/cleanup.hpp"
#include "src/shared/core/session.hpp"
#include "src/network/io_pool.hpp"
#include "src/core/sheet_eviction/sheet_eviction.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/core/spells/spell_list.hpp"
#include "src/core/status/player_statuses.hpp"
#include "src/core/status/status.hpp"
#include "src/core/systems/ping.hpp"
#include "src/core/text/text.hpp"
#include "src/shared/core/frame_steps.hpp"

namespace core {

// The registrations run in this order; a row whose module is not built yet
// is a marked line saying what goes there.
void CorePlugin::build(engine::App& app) const {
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

    using Step = UpdateStep;
    app.configure_sets(engine::Update, engine::set(Step::World).before(engine::set_key(Step::WorldPictures)),
                       engine::set(Step::WorldPictures).before(engine::set_key(Step::Windows)),
                       engine::set(Step::Windows).before(engine::set_key(Step::Interface)),
                       engine::set(Step::Interface).before(engine::set_key(Step::ItemWindows)),
                       engine::set(Step::ItemWindows));
    app.configure_sets(engine::PostUpdate,
                       engine::set(PlaceStep::FloatingTexts).before(engine::set_key(PlaceStep::Creatures)),
                       engine::set(PlaceStep::Creatures).before(engine::set_key(PlaceStep::Player)),
                       engine::set(PlaceStep::Player).before(engine::set_key(PlaceStep::TextMessages)),
                       engine::set(PlaceStep::TextMessages).before(engine::set_key(PlaceStep::DrawOrder)),
                       engine::set(PlaceStep::DrawOrder).before(engine::set_key(PlaceStep::Hud)),
                       engine::set(PlaceStep::Hud));

    app.add_plugin(sheet_eviction::SheetEvictionPlugin{});
    app.add_systems(engine::Startup, engine::named<&assets::start_load_tasks>());
    // The two catalogue pollers and the ping sender: no order among them, each
    // under its own condition.
    app.add_systems(engine::FixedUpdate, engine::named<&assets::pool_load_task>())
        .run_if(engine::resource_exists<assets::LoadTasks>());
    app.add_systems(engine::FixedUpdate,
                    engine::named<&assets::pool_all_assets_loaded>())
        .run_if(engine::resource_exists<assets::GameAssetsLoaded>());
    app.add_systems(engine::FixedUpdate, engine::named<&systems::send_ping>())
        .run_if(engine::in_state(GameState::InGame));
    // AnimationSet is used here, not configured: the record writers of the
    // other modules order themselves after it.
    app.add_systems(engine::Update,
                    engine::named<&animation::tick_sprite_animators>())
        .in_set<animation::AnimationSet>()
        .run_if(engine::in_state(GameState::InGame));

    const engine::OnExit leaving_game(GameState::InGame);
    app.configure_sets(leaving_game, engine::set<session::SessionCleanup>());

    app.add_systems(leaving_game, engine::group(engine::named<&session::cleanup_session>()))
        .in_set<session::SessionCleanup>();

    // What the server shows in the world; each module registers its own
    // systems, observers and session clean-up (effects and missiles share
    // one instance table, see EffectSlotHoldersCleanup).
    app.add_plugin(effects::EffectsPlugin{});
    app.add_plugin(missiles::MissilesPlugin{});
    app.add_plugin(floating_text::FloatingTextPlugin{});
    app.add_plugin(text::TextMessagesPlugin{});
}

}  // namespace core
