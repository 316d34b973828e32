/*
 * Wires the action bar into the app: its resources, the systems that load, draw and save it, and
 * the observers behind its menu and dialogs. Entering the game loads the character's bar. During
 * play, pruning, fitting, redrawing and saving run in that order, and the last two wait until
 * their inputs have changed. The steps share ActionBar and the key bindings: a dialog's Ok edits
 * the bar, and its change flag lets the redraw and the save follow. Leaving the game saves once
 * more, then resets what the next character must not inherit.
 */
#include "src/game_ui/action_bar/plugin.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/core/spells/spell_book.hpp"
#include "src/game_ui/action_bar/activation.hpp"
#include "src/game_ui/action_bar/assign_item.hpp"
#include "src/game_ui/action_bar/bar.hpp"
#include "src/game_ui/action_bar/hotkey_dialog.hpp"
#include "src/game_ui/action_bar/menu.hpp"
#include "src/game_ui/action_bar/spell_dialog.hpp"
#include "src/game_ui/action_bar/target_dialog.hpp"
#include "src/game_ui/interface_parts.hpp"

#include "engine/state/state.hpp"

namespace game_ui::action_bar {

namespace {

// The steps of the bar's chain, in order.
struct PruneStep {};
// The save has no marker of its own: it is the end of the chain, so nothing has to be ordered
// after it.
struct FitStep {};
struct RedrawStep {};

// The redraw depends on more than the save does: a new spell list or a different number of visible
// slots can alter what the cells show without altering the bar itself.
bool bar_inputs_changed(engine::OptRes<ActionBar> bar, engine::OptRes<player::keyboard::Keybinds> binds,
                        engine::OptRes<core::spells::SpellBook> book, engine::OptRes<VisibleSlots> visible) {
    return bar.is_changed() || binds.is_changed() || book.is_changed() || visible.is_changed();
}

// The file's text is built from the bar and the slot keys alone, so a change of spell list or
// visible slots is no reason to write it.
bool saved_inputs_changed(engine::OptRes<ActionBar> bar, engine::OptRes<player::keyboard::Keybinds> binds) {
    return bar.is_changed() || binds.is_changed();
}

}  // namespace

void cleanup_session(engine::Res<ActionBar> bar, engine::OptRes<core::session::ActiveCharacter> character,
                     engine::ResMut<player::keyboard::Keybinds> binds,
                     engine::ResMut<persistence::WrittenActionBar> written, engine::Commands commands) {
    // This must come before the slot keys are removed: the text is built from the bar and the
    // bindings together, so the other order would save the bar without its hotkeys.
    persistence::write_action_bar(*bar, *binds, written.bypass_change_detection(), character.get());
    binds.edit().remove_action_slots();
    // Fresh values keep one character's state from the next: no old text to compare with, no
    // pending set-aside, no slots, and spells_pruned back at false so the next entry prunes again.
    commands.insert_resource(persistence::WrittenActionBar{});
    commands.insert_resource(ActionBar{});
    commands.insert_resource(VisibleSlots{});
}

// The registrations run in this order.
void ActionBarPlugin::build(engine::App& app) const {
    using core::GameState;
    // The slot keys live in player control's bindings; an app without them
    // (an interface assembled alone) has no bar to load, draw or save.
    const auto with_keys = [] { return engine::resource_exists<player::keyboard::Keybinds>(); };
    // Both parts matter: prune_unknown_spells and save_action_bar take Keybinds as a required
    // resource, so being in the game is not enough.
    const auto in_game = [&] { return engine::in_state(GameState::InGame) && with_keys(); };

    // Created at build time and not on entry, because the dialog button observers below require
    // ActionBar and carry no in-game condition.
    app.init_resource<ActionBar>();
    app.init_resource<VisibleSlots>();
    app.init_resource<persistence::WrittenActionBar>();
    app.add_systems(engine::Startup, engine::named<&setup_action_bar_assets>()).in_set(InterfacePart::ActionBar);
    app.add_observer(engine::named<&on_sheet_evicted>());
    app.add_systems(engine::OnEnter(GameState::InGame), engine::named<&persistence::load_action_bar>())
        .run_if(with_keys());

    // The change-driven chain: pruning first, so a cleared slot is neither
    // drawn nor saved with its old spell; the cell count before drawing, so
    // new cells are filled in the frame they appear.
    app.add_systems(engine::Update, engine::named<&persistence::prune_unknown_spells>())
        .in_set<PruneStep>()
        .in_set(InterfacePart::ActionBar)
        .run_if(in_game());
    app.add_systems(engine::Update, engine::named<&update_slot_count>())
        .in_set<FitStep>()
        .after<PruneStep>()
        .in_set(InterfacePart::ActionBar)
        .run_if(in_game());
    app.add_systems(engine::Update, engine::named<&redraw_slots>())
        .in_set<RedrawStep>()
        .after<FitStep>()
        .in_set(InterfacePart::ActionBar)
        .run_if(in_game() && engine::named(&bar_inputs_changed, "action_bar::bar_inputs_changed"));
    app.add_systems(engine::Update, engine::named<&persistence::save_action_bar>())
        .after<RedrawStep>()
        .in_set(InterfacePart::ActionBar)
        .run_if(in_game() && engine::named(&saved_inputs_changed, "action_bar::saved_inputs_changed"));

    // cleanup_session also requires Keybinds, hence the same guard as for loading.
    app.add_systems(engine::OnExit(GameState::InGame), engine::named<&cleanup_session>())
        .in_set<core::session::SessionCleanup>()
        .run_if(with_keys());
    app.add_observer(engine::named<&activation::on_action_slot_activated>());
    // Both colour rows of their own dialog; chained so their order is fixed.
    app.add_systems(engine::Update, engine::chain(engine::named<&target_dialog::update_aim_options>(),
                                                  engine::named<&spell_dialog::update_spell_row_highlight>()))
        .in_set(InterfacePart::ActionBar)
        .run_if(in_game());
    // OpenTargetDialog also comes from the spell dialog, which passes an aimable spell on to this
    // one.
    app.add_observer(engine::named<&target_dialog::on_open_target_dialog>());
    app.add_observer(engine::named<&target_dialog::on_target_dialog_button>());
    app.add_observer(engine::named<&assign_item::on_object_picked>());
    app.add_observer(engine::named<&spell_dialog::on_open_assign_spell_dialog>());
    app.add_observer(engine::named<&spell_dialog::on_assign_spell_button>());
    // Chained so that the refresh runs after the capture and can pick up its result in the same
    // frame.
    app.add_systems(engine::Update, engine::chain(engine::named<&hotkey_dialog::capture_hotkey>(),
                                                  engine::named<&hotkey_dialog::refresh_hotkey_dialog>()))
        .in_set(InterfacePart::ActionBar)
        .run_if(in_game());
    app.add_observer(engine::named<&hotkey_dialog::on_open_hotkey_dialog>());
    app.add_observer(engine::named<&hotkey_dialog::on_hotkey_dialog_button>());
    app.add_observer(engine::named<&menu::on_open_slot_menu>());
    app.add_observer(engine::named<&menu::on_slot_menu_picked>());
}

}  // namespace game_ui::action_bar
