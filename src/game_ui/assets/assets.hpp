#pragma once
// The images and fonts every interface module shares, requested once at
// start-up and kept for the whole run; modules clone the handles they need
// instead of loading files themselves.
#include "engine/asset/asset_server.hpp"
#include "engine/asset/handle.hpp"
#include "engine/asset/types.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/render/image.hpp"

namespace game_ui::assets {

using ImageHandle = engine::asset::Handle<engine::render::Image>;
using FontHandle = engine::asset::Handle<engine::asset::FontAsset>;

struct WindowButtons {
    ImageHandle close;
    ImageHandle parent;
    ImageHandle minimize;
};

// Pictures shown in empty equipment slots.
struct EmptySlots {
    ImageHandle helmet;
    ImageHandle amulet;
    ImageHandle armor;
    ImageHandle bag;
    ImageHandle weapon_left;
    ImageHandle weapon_right;
    ImageHandle ring;
    ImageHandle legs;
    ImageHandle boots;
};

struct ButtonIcons {
    ImageHandle logout;
    ImageHandle skills;
    ImageHandle options;
};

struct GameUiAssets {
    WindowButtons window_buttons;
    EmptySlots empty_slots;
    ButtonIcons button_icons;
    FontHandle font_bold;
    FontHandle font;
    ImageHandle background_dark;
    ImageHandle background_light;
    ImageHandle bar_overlay;
    ImageHandle title_background;
};

// Start-up: requests the 21 files (the loads finish later; the handles are
// valid at once) and queues the insertion of GameUiAssets. A file that
// cannot be loaded is reported by the asset loader and shows as nothing.
void setup_game_ui_assets(engine::Commands commands, engine::ResMut<engine::asset::AssetServer> server);

}  // namespace game_ui::assets
