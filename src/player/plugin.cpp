/*
 * Wires player control into the app: it creates the shared resources, schedules the per-frame
 * systems and registers the observers that answer events. Within a frame, PreUpdate takes in keys
 * and hover, Update advances walking, and PostUpdate places the camera and then the hover outline.
 * The parts do not call each other here; they are tied together by resources and by the ordering
 * sets named on each registration. Two run conditions are shared: one holds for the whole in-game
 * state, the other ends as soon as the session begins to end.
 */
#include "src/player/plugin.hpp"

#include "src/agent/movement.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/shared/core/session.hpp"
#include "src/shared/game_ui/context_menu.hpp"
#include "src/shared/game_ui/modal.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/shared/items/changed_tile_queue.hpp"
#include "src/shared/core/frame_steps.hpp"
#include "src/map/minimap.hpp"
#include "src/map/draw_order.hpp"
#include "src/player/attacker_mark.hpp"
#include "src/player/events.hpp"
#include "src/player/hover_feedback.hpp"
#include "src/player/interaction/gestures.hpp"
#include "src/player/interaction/hover.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/interaction/thing_menu.hpp"
#include "src/player/keyboard.hpp"
#include "src/player/movement.hpp"
#include "src/player/pathfinding.hpp"
#include "src/player/session.hpp"
#include "src/player/spells.hpp"
#include "src/player/target.hpp"

#include "engine/ui/text_input.hpp"

namespace player {

namespace {
// The game camera centred, before the hover outline is placed.
struct CameraPlaced {};
}  // namespace

// The registrations run in this order.
void PlayerPlugin::build(engine::App& app) const {
    using core::GameState;
    const auto in_game = [] { return engine::in_state(GameState::InGame); };
    // Narrower than in_game: it fails once SessionEnding exists, even while the state is still
    // InGame. Key input and the move queue use it and so stop at once, while the camera, elevation
    // and hover outline use in_game and go on until the state changes. It captures in_game by
    // reference, which holds because it is called only inside build.
    const auto playing = [&] { return in_game() && engine::resource_absent<core::session::SessionEnding>(); };

    app.init_resource<interaction::hover::MouseHoverState>();
    app.init_resource<interaction::mode::InteractionMode>();
    app.init_resource<interaction::gestures::PressedHover>();
    // Bindings already in the world are kept, so an app with its own Keybinds has to insert them
    // before this plugin is built; the defaults fill in only when there are none.
    if (!app.world().resource<keyboard::Keybinds>()) app.insert_resource(keyboard::default_keybinds());
    // These three, like the hover state and interaction mode above, are put back to fresh values
    // by session::cleanup_session when the game is left. Further state that belongs to one session
    // needs a line there as well, or it carries over into the next.
    app.init_resource<movement::MovementQueue>();
    app.init_resource<movement::PlayerElevation>();
    app.init_resource<target::CombatTarget>();

    app.add_systems(engine::Startup, engine::named<&keyboard::init_repeat_state>());
    // Changed settings alone are not enough, the repeat state has to exist too. Going before
    // ReadPlayerInput lets the keys read in this same frame follow the new settings.
    app.add_systems(engine::PreUpdate, engine::named<&keyboard::apply_key_repeat>())
        .run_if(engine::resource_changed<game_ui::settings::Settings>() &&
                engine::resource_exists<keyboard::KeyRepeatState>())
        .before<keyboard::ReadPlayerInput>();
    // The repeat state set up at startup is set up again here, so the next session does not begin
    // with what the last one left in it.
    app.add_systems(engine::OnExit(GameState::InGame),
                    engine::group(engine::named<&session::cleanup_session>(),
                                  engine::named<&keyboard::init_repeat_state>()))
        .in_set<core::session::SessionCleanup>();
    // The set is what apply_key_repeat is ordered against; without this membership that ordering
    // would no longer reach the system.
    app.add_systems(engine::PreUpdate, engine::named<&keyboard::read_player_input>())
        .in_set<keyboard::ReadPlayerInput>()
        .run_if(playing());
    app.add_systems(engine::PreUpdate, engine::named<&keyboard::cancel_targeting_on_escape>()).run_if(playing());
    // After the creatures have moved, so that a step ending this frame lets
    // the next one go at once; the pending action fires once the queue is
    // done. The set is named here too, for apps without the creature module.
    app.configure_sets(engine::Update, engine::set<agent::movement::AgentMovementSet>());
    app.add_systems(engine::Update, engine::chain(engine::named<&movement::process_move_queue>(),
                                                  engine::named<&movement::fire_pending_action>()))
        .after<agent::movement::AgentMovementSet>()
        .run_if(playing());
    // Unlike the two systems above it keeps running while the session is ending. It waits for the
    // creatures' movement of this frame, and being in Update it is done before the camera is
    // centred in PostUpdate.
    app.add_systems(engine::Update, engine::named<&movement::update_player_elevation>())
        .after<agent::movement::AgentMovementSet>()
        .run_if(in_game());
    // Before the interface layout, and so before the transforms propagate;
    // before the hover outline (below), so the two transform writers run in
    // a fixed order.
    app.add_systems(engine::PostUpdate, engine::named<&movement::center_on_player>())
        .before<engine::UiLayoutSet>()
        .in_set(core::PlaceStep::Player)
        .in_set<CameraPlaced>()
        .run_if(in_game());
    app.add_systems(engine::PostUpdate, engine::named<&interaction::mode::sync_targeting_cursor>()).run_if(in_game());
    // In every state: it does nothing without the game camera and the
    // player's creature.
    app.add_systems(engine::PreUpdate, engine::named<&interaction::hover::update_hover_state>());
    app.add_systems(engine::Update, engine::named<&events::check_game_ready>())
        .run_if(engine::in_state(GameState::Connecting));
    app.add_systems(engine::Update, engine::named<&attacker_mark::expire_attacker_squares>()).run_if(in_game());
    // The hover state was refreshed in PreUpdate, so the marker follows this frame's hover and not
    // the previous one's.
    app.add_systems(engine::Update, engine::named<&hover_feedback::sync_hovered_marker>()).run_if(in_game());
    // Before the interface layout as well, after which the HUD placement
    // writes transforms of its own.
    app.add_systems(engine::PostUpdate, engine::named<&hover_feedback::sync_hover_outline>())
        .run_if(in_game())
        .after<CameraPlaced>()
        .in_set(core::PlaceStep::Player)
        .before<map::draw_order::DrawOrderSet>()
        .before<engine::UiLayoutSet>();

    // The observers carry no run condition: they answer whenever their event is triggered, also
    // while the session is ending or outside the game. A handler that depends on the state has to
    // test it itself.
    app.add_observer(engine::named<&movement::on_player_walk>());
    app.add_observer(engine::named<&movement::on_ack_walk>());
    app.add_observer(engine::named<&movement::on_player_position>());
    app.add_observer(engine::named<&movement::on_walk_denied>());
    app.add_observer(engine::named<&movement::player_changed_direction_ack>());
    app.add_observer(engine::named<&movement::on_player_change_direction>());
    app.add_observer(engine::named<&movement::on_update_elevation_player>());
    app.add_observer(engine::named<&events::spawn_player>());
    app.add_observer(engine::named<&events::on_slot_update>());
    app.add_observer(engine::named<&events::on_capacity_update>());
    app.add_observer(engine::named<&target::on_target_lost>());
    app.add_observer(engine::named<&attacker_mark::on_player_damaged_by>());
    app.add_observer(engine::named<&spells::on_cast_spell_requested>());
    app.add_observer(engine::named<&spells::on_spell_cast>());
    app.add_observer(engine::named<&interaction::intent::on_interaction_intent>());
    app.add_observer(engine::named<&interaction::mode::on_targeting_tile_changed>());
    app.add_observer(engine::named<&interaction::mode::on_targeting_container_updated>());
    app.add_observer(engine::named<&interaction::mode::on_targeting_container_closed>());
    app.add_observer(engine::named<&interaction::mode::on_targeting_inventory_updated>());
    app.add_observer(engine::named<&interaction::thing_menu::on_open_thing_menu>());
    app.add_observer(engine::named<&interaction::thing_menu::on_thing_menu_picked>());
    app.add_observer(engine::named<&interaction::thing_menu::on_copy_to_clipboard>());
    app.add_observer(engine::named<&interaction::thing_menu::close_thing_menu_when_its_agent_leaves>());
    app.add_observer(engine::named<&interaction::gestures::attach_observers>());
}

}  // namespace player
