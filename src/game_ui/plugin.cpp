/*
 * Wires the interface into the app: it orders the interface parts within a frame, adds the
 * modules' plugins, then registers the systems and observers that belong to no module plugin. On
 * entering InGame the interface tree is spawned first and the docked windows follow step by step;
 * per-frame work then runs in the part sets, and leaving InGame runs the session clean-up.
 * Dialogs, notices and readouts have no in-game condition, while the top panel, cooldowns, status
 * icons and context menus do.
 */
#include "src/game_ui/plugin.hpp"

#include "src/shared/core/game_state.hpp"
#include "src/shared/core/session.hpp"
#include "src/shared/core/frame_steps.hpp"
#include "src/game_ui/action_bar/plugin.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/button.hpp"
#include "src/game_ui/button_row.hpp"
#include "src/game_ui/chat/plugin.hpp"
#include "src/game_ui/context_menu.hpp"
#include "src/game_ui/cooldown.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/game_ui/interface_parts.hpp"
#include "src/game_ui/login/plugin.hpp"
#include "src/game_ui/main_ui.hpp"
#include "src/game_ui/modal.hpp"
#include "src/game_ui/notices.hpp"
#include "src/game_ui/readouts.hpp"
#include "src/game_ui/session.hpp"
#include "src/game_ui/settings/plugin.hpp"
#include "src/game_ui/shop/plugin.hpp"
#include "src/game_ui/skills/plugin.hpp"
#include "src/game_ui/status_bar.hpp"
#include "src/game_ui/text_input/plugin.hpp"
#include "src/game_ui/toppanel.hpp"
#include "src/game_ui/window/plugin.hpp"

#include "engine/state/state.hpp"
#include "engine/ui/ui_layout.hpp"

#include <chrono>

namespace game_ui {

namespace {

// Places each part inside the frame's Interface step and links it to its successor, so the array
// is the run order: Chat before Title, Title before Login, and so on to LoginForm before Menus.
// Modal precedes LoginForm and Menus, so a dialog opened by a system in those two is not answered
// by modal_keyboard in the same frame.
void configure_parts(engine::App& app) {
    using Part = InterfacePart;
    const engine::SetKey interface = engine::set_key(core::UpdateStep::Interface);
    const Part order[] = {Part::Chat,     Part::Title,    Part::Login,    Part::Skills, Part::Shop,      Part::ActionBar,
                          Part::Settings, Part::TopPanel, Part::Readouts, Part::Modal,  Part::LoginForm, Part::Menus};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        engine::SetConfig part = engine::set(order[i]).in_set(interface);
        // The last part has no successor; without this test the index would run past the array.
        if (i + 1 < std::size(order)) std::move(part).before(engine::set_key(order[i + 1]));
        app.configure_sets(engine::Update, std::move(part));
    }
}

}  // namespace

void GameUiPlugin::build(engine::App& app) const {
    configure_parts(app);
    app.add_plugin(text_input::TextInputPlugin{});
    app.add_plugin(window::UIWindowPlugin{});
    app.add_plugin(chat::ChatPlugin{});
    app.add_plugin(login::LoginPlugin{});
    app.add_plugin(skills::SkillsPlugin{});
    app.add_plugin(shop::ShopPlugin{});
    app.add_plugin(action_bar::ActionBarPlugin{});
    app.add_plugin(settings::SettingsPlugin{});

    const engine::OnEnter entering_game(core::GameState::InGame);
    const auto in_game = engine::in_state(core::GameState::InGame);
    // The tree first; then the windows in its right dock, top to bottom,
    // each step seeing what the steps before it spawned.
    using Step = core::EnterGameStep;
    // after_applied, not just after: spawning is queued in commands, and a later step can find the
    // earlier entities only once those commands have been carried out. Systems are added here only
    // for the first and last step; the two between are ordered for systems added elsewhere.
    app.configure_sets(entering_game, engine::set(Step::Interface),
                       engine::set(Step::Minimap).after_applied(Step::Interface),
                       engine::set(Step::Inventory).after_applied(Step::Minimap),
                       engine::set(Step::ButtonRow).after_applied(Step::Inventory));
    app.add_systems(entering_game, engine::named<&spawn_main_ui>()).in_set(core::EnterGameStep::Interface);
    app.add_systems(entering_game, engine::named<&button_row::spawn_button_row>())
        .in_set(core::EnterGameStep::ButtonRow);
    // The interface's files are asked for, and its atlas layouts added, in a
    // fixed order: the action bar's (its plugin, above) first, then these.
    app.add_systems(engine::Startup, engine::chain(engine::named<&assets::setup_game_ui_assets>(),
                                                   engine::named<&cooldown::setup_cooldown_assets>(),
                                                   engine::named<&status_bar::setup_status_assets>()))
        .after(InterfacePart::ActionBar);
    // The condition matters because cleanup_session removes the bar's entities resource when
    // InGame is left.
    app.add_systems(engine::Update, engine::named<&toppanel::update_bar>())
        .in_set(InterfacePart::TopPanel)
        .run_if(in_game);
    // The interface toolkit configures these sets; naming them here lets the
    // plugin stand without the toolkit too.
    app.configure_sets(engine::PostUpdate, engine::set<engine::ui::UiContentSet>(),
                       engine::set<engine::UiLayoutSet>());
    // Before the content and layout sets, so that what the overlays and icons change counts in
    // this frame's layout and not the next one's.
    app.add_systems(engine::PostUpdate, engine::named<&cooldown::update_cooldown_overlays>())
        .before<engine::ui::UiContentSet>()
        .run_if(in_game);
    app.add_systems(engine::PostUpdate, engine::named<&status_bar::update_status_icons>())
        .before<engine::UiLayoutSet>()
        .run_if(in_game);
    app.add_systems(engine::Update, engine::named<&game_overlay::update_viewport_size>())
        .in_set(InterfacePart::TopPanel)
        .run_if(in_game);
    // Needs no in-game condition: its Single parameter matches only while exactly one ping readout
    // exists. The same holds for the frame rate below.
    app.add_systems(engine::Update, engine::named<&update_ping>())
        .in_set(InterfacePart::Readouts)
        .run_if(engine::on_timer(std::chrono::seconds(1)));
    app.add_systems(engine::Update, engine::named<&update_fps>())
        .in_set(InterfacePart::Readouts)
        .run_if(engine::on_timer(std::chrono::milliseconds(500)));
    // Runs only on a change of Settings, so a readout spawned afterwards keeps the display it was
    // spawned with until the next change.
    app.add_systems(engine::Update, engine::named<&apply_overlay_text_settings>())
        .in_set(InterfacePart::Readouts)
        .run_if(engine::resource_changed<settings::Settings>());
    // Created at build time because the outdated notice can open in any state, before a session
    // has ever reset the order.
    app.init_resource<modal::ModalOrder>();
    // No in-game condition here, since dialogs can also stand outside the game. Both systems share
    // the set that Enter-handling systems elsewhere order themselves after.
    app.add_systems(engine::Update,
                    engine::group(engine::named<&modal::modal_keyboard>(),
                                  engine::named<&button::panel_button_hover>()))
        .in_set<modal::ModalKeyboardSet>()
        .in_set(InterfacePart::Modal);
    app.add_observer(engine::named<&context_menu::close_other_context_menus>());
    app.add_systems(engine::Update,
                    engine::group(engine::named<&context_menu::close_context_menus_on_escape>(),
                                  engine::named<&context_menu::keep_context_menus_on_screen>()))
        .in_set(InterfacePart::Menus)
        .run_if(in_game);
    app.add_systems(engine::OnExit(core::GameState::InGame), engine::named<&session::cleanup_session>())
        .in_set<core::session::SessionCleanup>();
    // All three on_dismiss observers receive every button press; the marker on the dialog's root
    // decides which one acts, so their order here does not matter.
    app.add_observer(engine::named<&outdated::on_client_outdated>());
    app.add_observer(engine::named<&outdated::on_dismiss>());
    app.add_observer(engine::named<&disconnect::on_connection_lost>());
    app.add_observer(engine::named<&disconnect::on_dismiss>());
    app.add_observer(engine::named<&death::on_player_died>());
    app.add_observer(engine::named<&death::on_dismiss>());
}

}  // namespace game_ui
