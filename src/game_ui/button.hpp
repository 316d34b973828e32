#pragma once
// Panel buttons: the client's push buttons. A button has a one-pixel bevel
// that looks raised at rest, sunken while pressed, and a light tint while
// the pointer is over it. What a click does is not the button's business:
// whoever spawns one attaches its own click observer.
//
// Tree: the button (PanelButton, the toolkit's Interaction, raised border)
// with two children, drawn in this order: its content (a label on the light
// background, or an icon), then the highlight that carries the hover tint.
#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "src/game_ui/assets/assets.hpp"

#include <optional>
#include <string_view>

namespace game_ui::button {

struct PanelButton {};
// The button's last child, covering it whole; its background is the tint.
struct PanelButtonHighlight {};

// Logical pixels: the button's minimum width and its height.
struct ButtonSize {
    float width = 0;
    float height = 0;
};

// Spawns a button without a parent and returns it. With an icon the label is
// not shown. Without a size the button grows with its content; with one it
// is exactly `height` high and at least `width` wide.
engine::Entity spawn_panel_button(engine::Commands& commands, std::string_view label,
                                  std::optional<assets::ImageHandle> icon, const assets::GameUiAssets& assets,
                                  std::optional<ButtonSize> size);

// Restyles the buttons whose interaction state changed this frame: sunken
// without tint while pressed, raised with the tint while hovered, raised
// without tint otherwise.
void panel_button_hover(
    engine::Query<engine::Mut<engine::ui::BorderColor>, const engine::ui::Interaction&, const engine::Children*,
                  engine::With<PanelButton>, engine::Changed<engine::ui::Interaction>>
        buttons,
    engine::Query<engine::Mut<engine::ui::BackgroundColor>, engine::With<PanelButtonHighlight>> highlights);

}  // namespace game_ui::button
