#include "src/game_ui/plugin.hpp"

#include "src/game_ui/action_bar/plugin.hpp"
#include "src/game_ui/chat/plugin.hpp"
#include "src/game_ui/login/plugin.hpp"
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
    // TODO(interface layout): setup_game_ui_assets in Startup, update_viewport_size
    //   in Update while InGame, game_ui::session::cleanup_session in SessionCleanup.
}

}  // namespace game_ui
