/*
 * Builds push buttons as small entity trees and restyles them when the pointer's state on them
 * changes. spawn_panel_button makes the content first, then the button and a transparent cover,
 * and links them last. From then on panel_button_hover needs no reference to the builder: it finds
 * a button by its marker and the cover by looking through the button's children.
 */
#include "src/game_ui/button.hpp"

#include "src/shared/game_ui/style.hpp"

#include "engine/ui/extract.hpp"
#include "engine/ui/text.hpp"

namespace game_ui::button {

using engine::ui::AlignItems;
using engine::ui::JustifyContent;
using engine::ui::Node;
using engine::ui::Val;

namespace {

// A full-size row that centres its one child.
Node centring_fill() {
    Node n;
    n.width = Val::percent(100);
    n.height = Val::percent(100);
    n.flex_direction = engine::ui::FlexDirection::Row;
    n.align_items = AlignItems::Center;
    n.justify_content = JustifyContent::Center;
    return n;
}

// Nests three entities: an outer fill, a panel with the tiled light background, and the text. Both
// fills take 100 % of their parent and centre, so the text stays in the middle whatever size the
// button gets.
engine::Entity spawn_label(engine::Commands& commands, std::string_view label, const assets::GameUiAssets& assets) {
    const engine::Entity text =
        commands
            .spawn(engine::ui::UiText{}, style::interface_text(std::string(label), assets.font_bold, style::kFontSize,
                                                               style::kTitleWeight, style::kTextGrey))
            .id();
    const engine::Entity panel = commands.spawn(centring_fill(), style::tiled(assets.background_light)).id();
    commands.entity(panel).add_child(text);
    const engine::Entity outer = commands.spawn(centring_fill()).id();
    commands.entity(outer).add_child(panel);
    return outer;
}

// White at 6 % opacity: it lightens what lies under the cover without hiding it.
const engine::render::Color kHoverTint = engine::render::Color::srgb(1, 1, 1, 0.06f);

}  // namespace

engine::Entity spawn_panel_button(engine::Commands& commands, std::string_view label,
                                  std::optional<assets::ImageHandle> icon, const assets::GameUiAssets& assets,
                                  std::optional<ButtonSize> size) {
    // Exactly one branch runs, so with an icon no label entities are created. `icon` is a by-value
    // parameter, so its handle can be moved out.
    const engine::Entity content = [&] {
        if (!icon) return spawn_label(commands, label, assets);
        engine::ui::ImageNode image;
        image.image = std::move(*icon);
        return commands.spawn(Node{}, std::move(image)).id();
    }();

    // With a size of {60, 20}, wide content may push the width past 60 while the height stays 20.
    Node node;
    if (size) {
        node.min_width = Val::px(size->width);
        node.height = Val::px(size->height);
    }
    node.border = engine::ui::Sides::all(Val::px(1));
    node.flex_direction = engine::ui::FlexDirection::Row;
    node.align_items = AlignItems::Center;
    node.justify_content = JustifyContent::Center;
    const engine::Entity button =
        commands.spawn(PanelButton{}, engine::ui::Interaction::None, node, style::raised_bevel()).id();

    // Absolute positioning takes the cover out of the row's flow; as a normal child it would claim
    // space and push the content off centre.
    Node cover;
    cover.position_type = engine::ui::PositionType::Absolute;
    cover.width = Val::percent(100);
    cover.height = Val::percent(100);
    const engine::Entity highlight =
        commands.spawn(PanelButtonHighlight{}, cover, engine::ui::BackgroundColor{engine::render::Color::transparent()})
            .id();
    commands.entity(button).add_child(content).add_child(highlight);
    return button;
}

// Works from the current state alone, not from the previous one: going from Hovered to Pressed
// gives the sunken bevel and clears the tint, and going back to Hovered restores both.
void panel_button_hover(
    engine::Query<engine::Mut<engine::ui::BorderColor>, const engine::ui::Interaction&, const engine::Children*,
                  engine::With<PanelButton>, engine::Changed<engine::ui::Interaction>>
        buttons,
    engine::Query<engine::Mut<engine::ui::BackgroundColor>, engine::With<PanelButtonHighlight>> highlights) {
    using engine::ui::Interaction;
    for (auto [border, interaction, children] : buttons) {
        border.set(interaction == Interaction::Pressed ? style::sunken_bevel() : style::raised_bevel());
        // The bevel is already set here, so a button without children still changes its border.
        if (!children) continue;
        const engine::render::Color tint =
            interaction == Interaction::Hovered ? kHoverTint : engine::render::Color::transparent();
        // The content child lacks PanelButtonHighlight, so the lookup yields nothing for it and
        // its background is left alone. The cover is therefore found by marker, not by position.
        for (const engine::Entity child : *children)
            if (auto background = highlights.get(child)) background->set({tint});
    }
}

}  // namespace game_ui::button
