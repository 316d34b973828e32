#include "src/game_ui/plugin.hpp"

#include "src/core/game_state.hpp"
#include "src/core/session/session.hpp"
#include "src/game_ui/action_bar/plugin.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/button.hpp"
#include "src/game_ui/chat/plugin.hpp"
#include "src/game_ui/context_menu.hpp"
#include "src/game_ui/cooldown.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/game_ui/login/plugin.hpp"
#include "src/game_ui/modal.hpp"
#include "src/game_ui/notices.hpp"
#include "src/game_ui/session.hpp"
#include "src/game_ui/settings/plugin.hpp"
#include "src/game_ui/shop/plugin.hpp"
#include "src/game_ui/skills/plugin.hpp"
#include "src/game_ui/text_input/plugin.hpp"
#include "src/game_ui/window/plugin.hpp"

#include "engine/ui/ui_layout.hpp"

namespace game_ui {

void GameUiPlugin::build(engine::App& app) const {
    app.add_plugin(text_input::TextInputPlugin{});
    app.add_plugin(window::UIWindowPlugin{});
    app.add_plugin(chat::ChatPlugin{});
    app.add_plugin(login::LoginPlugin{});
    app.add_plugin(skills::SkillsPlugin{});
    app.add_plugin(shop::ShopPlugin{});
    app.add_plugin(action_bar::ActionBarPlugin{});
    app.add_plugin(settings::SettingsPlugin{});
    app.add_systems(engine::Startup, engine::named<&assets::setup_game_ui_assets>());
    app.add_systems(engine::Update, engine::named<&game_overlay::update_viewport_size>())
        .run_if(engine::in_state(core::GameState::InGame));
    app.init_resource<modal::ModalOrder>();
    app.add_systems(engine::Update,
                    engine::group(engine::named<&modal::modal_keyboard>(),
                                  engine::named<&button::panel_button_hover>()))
        .in_set<modal::ModalKeyboardSet>();
    app.add_systems(engine::Update,
                    engine::group(engine::named<&context_menu::close_context_menus_on_escape>(),
                                  engine::named<&context_menu::keep_context_menus_on_screen>()))
        .run_if(engine::in_state(core::GameState::InGame));
    app.add_observer(engine::named<&context_menu::close_other_context_menus>());
    app.add_systems(engine::Startup,
                    engine::named<&cooldown::setup_cooldown_assets>());
    // The interface toolkit configures this set; naming it here lets the
    // plugin stand without the toolkit too.
    app.configure_sets(engine::PostUpdate, engine::set<engine::ui::UiContentSet>());
    app.add_systems(engine::PostUpdate,
                    engine::named<&cooldown::update_cooldown_overlays>())
        .before<engine::ui::UiContentSet>()
        .run_if(engine::in_state(core::GameState::InGame));
    app.add_systems(engine::OnExit(core::GameState::InGame),
                    engine::named<&session::cleanup_session>())
        .in_set<core::session::SessionCleanup>();
    app.add_observer(engine::named<&outdated::on_client_outdated>());
    app.add_observer(engine::named<&outdated::on_dismiss>());
    app.add_observer(engine::named<&disconnect::on_connection_lost>());
    app.add_observer(engine::named<&disconnect::on_dismiss>());
    app.add_observer(engine::named<&death::on_player_died>());
    app.add_observer(engine::named<&death::on_dismiss>());
}

}  // namespace game_ui
