/*
 * Builds the health and mana bars of the top panel and refreshes them from the player's creature.
 * spawn_bar returns the fill and text entities of one bar; update_bar finds both pairs again in
 * the BarEntities resource. It writes only ratios and texts, leaving the fill's width and the
 * health colour to the creature HUD.
 */
#include "src/game_ui/toppanel.hpp"

#include "src/shared/game_ui/style.hpp"

#include "engine/ui/extract.hpp"
#include "engine/ui/text.hpp"

#include <fmt/format.h>

namespace game_ui::toppanel {

using engine::render::Color;
using engine::ui::Node;
using engine::ui::Val;

// Both numbers become floats before the division, since 85 / 120 in integers would be 0 instead of
// about 0.71. Being unsigned they cannot give a negative ratio, so only the upper end is capped:
// 150 of 120 gives 1.
float bar_ratio(std::uint32_t current, std::uint32_t max) {
    if (max == 0) return 0;
    const float ratio = static_cast<float>(current) / static_cast<float>(max);
    return ratio > 1 ? 1 : ratio;
}

std::string bar_text(std::uint32_t current, std::uint32_t max) { return fmt::format("{}/{}", current, max); }

std::pair<Entity, Entity> spawn_bar(Entity parent, engine::Commands& commands, bool health,
                                    const assets::GameUiAssets& assets, float overlay_alpha) {
    Node fill;
    // Taken out of the flow, the fill uses up no room in the frame, and the text can lie over it.
    fill.position_type = engine::ui::PositionType::Absolute;
    fill.width = Val::percent(100);
    fill.height = Val::percent(100);
    engine::ui::ImageNode overlay;
    overlay.image = assets.bar_overlay;
    overlay.color = Color::linear(1, 1, 1, overlay_alpha);
    overlay.mode = engine::ui::ImageScaleMode::Tiled;
    // The texture repeats along the bar only, not down its height.
    overlay.tile_y = false;
    // The creature HUD sizes the fill from its ratio, and colours the health
    // fill (transparent until then) from the state it derives from that ratio.
    auto fill_e = commands.spawn(fill, overlay, agent::hud::HudBar{1.0f});
    if (health)
        fill_e.insert(agent::components::HealthState{4}, engine::ui::BackgroundColor{Color::linear(0, 0, 0, 0)});
    else
        fill_e.insert(engine::ui::BackgroundColor{Color::srgb(0, 0, 0.7f)});

    Node text;
    text.width = Val::percent(100);
    engine::text::TextLayoutSettings centred;
    centred.justify = engine::text::Justify::Center;
    // Starts empty, but with the one section that update_bar later writes into; a text without
    // sections would never get its numbers.
    const Entity text_e = commands
                              .spawn(text, engine::ui::UiText{},
                                     style::interface_text("", assets.font_bold, 11, style::kTitleWeight, Color{}),
                                     centred)
                              .id();

    Node frame;
    frame.width = Val::percent(50);
    frame.height = Val::px(15);
    frame.border = engine::ui::Sides::all(Val::px(1));
    // The fill is added before the text because later siblings are drawn over earlier ones.
    const Entity frame_e = commands.spawn(frame, style::sunken_bevel()).add_child(fill_e.id()).add_child(text_e).id();
    commands.entity(parent).add_child(frame_e);
    return {fill_e.id(), text_e};
}

void update_bar(engine::OptRes<BarEntities> bars,
                engine::Query<Entity, const agent::components::Health&, const agent::components::Mana&,
                              engine::With<player::components::Player>>
                    players,
                engine::Query<Entity, engine::With<player::components::Player>,
                              engine::Or<engine::Changed<agent::components::Health>,
                                         engine::Changed<agent::components::Mana>>>
                    changed,
                engine::Query<engine::Mut<agent::hud::HudBar>> fills,
                engine::Query<engine::Mut<engine::text::Text>> texts) {
    if (!bars) return;
    const auto player = players.single();
    if (!player) return;
    const auto& [entity, health, mana] = *player;
    // The values come from `players` and the change test from `changed`: single() on the filtered
    // query could not tell a missing player from an unchanged one.
    if (!changed.contains(entity)) return;
    // Fill and text are looked up separately, so the loss of one does not stop the other from
    // updating.
    const auto show = [&](Entity fill, Entity text, std::uint32_t current, std::uint32_t max) {
        if (auto bar = fills.get(fill)) bar->edit().ratio = bar_ratio(current, max);
        if (auto t = texts.get(text); t && !(*t)->sections.empty()) t->edit().sections[0].text = bar_text(current, max);
    };
    // Both bars are rewritten even if only one value changed, as the filter does not say which it
    // was.
    show(bars->health_fill, bars->health_text, health.current, health.max);
    show(bars->mana_fill, bars->mana_text, mana.current, mana.max);
}

}  // namespace game_ui::toppanel
