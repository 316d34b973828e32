#include "src/game_ui/toppanel.hpp"

#include "src/game_ui/style.hpp"

#include "engine/ui/extract.hpp"
#include "engine/ui/text.hpp"

#include <fmt/format.h>

namespace game_ui::toppanel {

using engine::render::Color;
using engine::ui::Node;
using engine::ui::Val;

float bar_ratio(std::uint32_t current, std::uint32_t max) {
    if (max == 0) return 0;
    const float ratio = static_cast<float>(current) / static_cast<float>(max);
    return ratio > 1 ? 1 : ratio;
}

std::string bar_text(std::uint32_t current, std::uint32_t max) { return fmt::format("{}/{}", current, max); }

std::pair<Entity, Entity> spawn_bar(Entity parent, engine::Commands& commands, bool health,
                                    const assets::GameUiAssets& assets, float overlay_alpha) {
    Node fill;
    fill.position_type = engine::ui::PositionType::Absolute;
    fill.width = Val::percent(100);
    fill.height = Val::percent(100);
    engine::ui::ImageNode overlay;
    overlay.image = assets.bar_overlay;
    overlay.color = Color::linear(1, 1, 1, overlay_alpha);
    overlay.mode = engine::ui::ImageScaleMode::Tiled;
    overlay.tile_y = false;
    // TODO(creatures): the fill carries HudBar (ratio 1.0), and the health
    //   fill HealthState 4, once the creature HUD declares them; its systems
    //   then size the fill from the ratio and colour the health fill.
    auto fill_e = commands.spawn(fill, overlay);
    if (!health) fill_e.insert(engine::ui::BackgroundColor{Color::srgb(0, 0, 0.7f)});

    Node text;
    text.width = Val::percent(100);
    engine::text::TextLayoutSettings centred;
    centred.justify = engine::text::Justify::Center;
    const Entity text_e = commands
                              .spawn(text, engine::ui::UiText{},
                                     style::interface_text("", assets.font_bold, 11, style::kTitleWeight, Color{}),
                                     centred)
                              .id();

    Node frame;
    frame.width = Val::percent(50);
    frame.height = Val::px(15);
    frame.border = engine::ui::Sides::all(Val::px(1));
    const Entity frame_e = commands.spawn(frame, style::sunken_bevel()).add_child(fill_e.id()).add_child(text_e).id();
    commands.entity(parent).add_child(frame_e);
    return {fill_e.id(), text_e};
}

}  // namespace game_ui::toppanel
