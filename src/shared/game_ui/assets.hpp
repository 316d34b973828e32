#pragma once
// The handles of the images and fonts every interface module shares,
// requested once at start-up (game_ui/assets) and kept for the whole run.
#include "engine/asset/handle.hpp"
#include "engine/asset/types.hpp"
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

}  // namespace game_ui::assets
