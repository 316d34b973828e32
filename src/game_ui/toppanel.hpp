#pragma once
// The top bar's two bars: the player's health and mana, each a fill over a
// sunken frame with the text "current/max" on top.
#include "engine/ecs/ecs.hpp"
#include "engine/text/components.hpp"
#include "src/shared/agent/components.hpp"
#include "src/agent/hud.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/shared/player/components.hpp"

#include <cstdint>
#include <string>
#include <utility>

namespace game_ui::toppanel {

using engine::Entity;

// The entities of both bars, from spawn_bar; present while the game
// interface exists.
struct BarEntities {
    Entity health_fill;
    Entity health_text;
    Entity mana_fill;
    Entity mana_text;
};

// A bar's fill ratio: current / max, 0 when the maximum is 0, never outside
// [0, 1] (a server may report more than the maximum).
float bar_ratio(std::uint32_t current, std::uint32_t max);
// "85/120".
std::string bar_text(std::uint32_t current, std::uint32_t max);

// Spawns one bar as the last child of `parent`: a frame half the parent's
// width, 15 px high, holding the fill (the bar texture at `overlay_alpha`
// over blue for mana; health takes its colour from its health state) and the
// centred text. Returns (fill, text). The health fill starts at HealthState
// 4 (full); the creature HUD's systems then take its state from its ratio
// and its background colour from its state, as for a creature's plate.
std::pair<Entity, Entity> spawn_bar(Entity parent, engine::Commands& commands, bool health,
                                    const assets::GameUiAssets& assets, float overlay_alpha);

// In the frames in which the player's creature's Health or Mana changed (and
// nothing while there is not exactly one player): both fills' ratios and
// both texts from the current values. A bar entity without the component is
// skipped.
void update_bar(engine::OptRes<BarEntities> bars,
                engine::Query<Entity, const agent::components::Health&, const agent::components::Mana&,
                              engine::With<player::components::Player>>
                    players,
                engine::Query<Entity, engine::With<player::components::Player>,
                              engine::Or<engine::Changed<agent::components::Health>,
                                         engine::Changed<agent::components::Mana>>>
                    changed,
                engine::Query<engine::Mut<agent::hud::HudBar>> fills,
                engine::Query<engine::Mut<engine::text::Text>> texts);

}  // namespace game_ui::toppanel
