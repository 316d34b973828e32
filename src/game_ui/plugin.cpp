#include "src/game_ui/plugin.hpp"

#include "src/core/game_state.hpp"
#include "src/core/session/session.hpp"
#include "src/game_ui/action_bar/plugin.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/button.hpp"
#include "src/game_ui/chat/plugin.hpp"
#include "src/game_ui/game_overlay/viewport.hpp"
#include "src/game_ui/login/plugin.hpp"
#include "src/game_ui/modal.hpp"
#include "src/game_ui/session.hpp"
#include "src/game_ui/settings/plugin.hpp"
#include "src/game_ui/shop/plugin.hpp"
#include "src/game_ui/skills/plugin.hpp"
#include "src/game_ui/text_input/plugin.hpp"
#include "src/game_ui/window/plugin.hpp"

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
    app.add_systems(engine::Startup,
                    engine::named<&assets::setup_game_ui_assets>());
    app.add_systems(engine::Update, engine::named<&game_overlay::update_viewport_size>())
        .run_if(engine::in_state(core::GameState::InGame));
    app.init_resource<modal::ModalOrder>();
    app.add_systems(engine::Update,
                    engine::group(engine::named(&modal::modal_keyboard, "game_ui::modal::modal_keyboard"),
                                  engine::named(&button::panel_button_hover, "game_ui::button::panel_button_hover")));
    app.add_systems(engine::OnExit(core::GameState::InGame),
                    engine::named(&session::cleanup_session, "game_ui::session::cleanup_session"))
        .in_set<core::session::SessionCleanup>();
}

}  // namespace game_ui
