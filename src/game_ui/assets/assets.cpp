/*
 * Requests the shared interface images and fonts from the asset server and gathers the returned
 * handles into one GameUiAssets resource. Each field is filled by a small lambda that fixes the
 * asset type, so an entry below needs only its path. The finished resource goes out through the
 * command queue, so a system that takes it as engine::Res has to run after these commands were
 * applied.
 */
#include "src/game_ui/assets/assets.hpp"

namespace game_ui::assets {

void setup_game_ui_assets(engine::Commands commands, engine::ResMut<engine::asset::AssetServer> server) {
    // Loading does not change what the server holds for its readers.
    engine::asset::AssetServer& loader = server.bypass_change_detection();
    // Both lambdas borrow `loader` by reference, which holds because they are called only while
    // the initialiser below is evaluated. The path is a plain string: nothing here checks that the
    // file matches the requested type.
    auto image = [&](const char* path) { return loader.load<engine::render::Image>(path); };
    auto font = [&](const char* path) { return loader.load<engine::asset::FontAsset>(path); };

    // Designated initialisers are evaluated in order, so the files are
    // requested in the order of the fields.
    commands.insert_resource(GameUiAssets{
        .window_buttons = {.close = image("ui/window_close.png"),
                           .parent = image("ui/window_parent.png"),
                           .minimize = image("ui/window_minimize.png")},
        .empty_slots = {.helmet = image("ui/inventory/no_helmet.png"),
                        .amulet = image("ui/inventory/no_amulet.png"),
                        .armor = image("ui/inventory/no_armor.png"),
                        .bag = image("ui/inventory/no_bag.png"),
                        .weapon_left = image("ui/inventory/no_weapon_left.png"),
                        .weapon_right = image("ui/inventory/no_weapon_right.png"),
                        .ring = image("ui/inventory/no_ring.png"),
                        .legs = image("ui/inventory/no_legs.png"),
                        .boots = image("ui/inventory/no_boots.png")},
        .button_icons = {.logout = image("ui/logout.png"),
                         .skills = image("ui/skills.png"),
                         .options = image("ui/options.png")},
        .font_bold = font("fonts/VerdanaBd.ttf"),
        .font = font("fonts/Verdana.ttf"),
        .background_dark = image("ui/background_dark.png"),
        .background_light = image("ui/background_light.png"),
        .bar_overlay = image("ui/bar_overlay.png"),
        .title_background = image("ui/title_background.png"),
    });
}

}  // namespace game_ui::assets
