#pragma once
// Creature plates (the name and the health and mana bars over a creature,
// drawn by the HUD camera) and the bars of interface nodes that share their
// HudBar: ratios follow Health and Mana, colour levels follow the ratios,
// the user's settings hide names and bars, and plates show only for
// creatures on the player's floor in view.
//
// Within an update: ratios, then levels and fill sizes, then colours; the
// name's level and colour are a pair of their own. Visibility is settled in
// post-update.
#include "src/shared/agent/components.hpp"
#include "src/shared/game_ui/settings.hpp"
#include "src/map/position.hpp"
#include "src/map/viewport.hpp"
#include "src/shared/player/components.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/components.hpp"
#include "engine/render/color.hpp"
#include "engine/render/components.hpp"
#include "engine/text/components.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/node.hpp"

#include <cstdint>

namespace agent::hud {

using map::position::Position;

// The fill ratio of a bar, normally 0 to 1 (1 is full): on a plate's bar
// fill sprite, or on an interface node drawn as a bar (a skill's progress).
struct HudBar {
    float ratio = 0;
    friend bool operator==(const HudBar&, const HudBar&) = default;
};

// The colour class of a health ratio: 4 from 0.9, 3 from 0.6, 2 from 0.5,
// 1 from 0.3, else 0 (also for a ratio that is not a number).
std::uint8_t health_level(float ratio);
// current ÷ max in single precision (not a number for 0 ÷ 0, infinite for
// n ÷ 0): what the colour class is taken from.
float raw_ratio(std::uint32_t current, std::uint32_t max);
// The fill of a bar: 0 when max is 0, else current ÷ max held to 0..1.
float fill_ratio(std::uint32_t current, std::uint32_t max);
// The colour of a class (sRGB, opaque); a level above 4 counts as 4.
engine::render::Color level_color(std::uint8_t level);

// The fill of a plate's bar is 29 units wide when full, 2 high.
inline constexpr float kFillWidth = 29.0f;
inline constexpr float kFillHeight = 2.0f;

// ---- update, in game ----------------------------------------------------

// The ratios of a creature's bar fills, written whenever its Health or Mana
// was added or changed.
void update_hud_bar_ratios(
    engine::Query<const components::AgentHud&, const components::Health*, const components::Mana*,
                  engine::Or<engine::Changed<components::Health>, engine::Changed<components::Mana>>>
        changed,
    engine::Query<engine::Mut<HudBar>> bars);

// A bar's level from its changed ratio.
void update_hud_bar_health_state(
    engine::Query<const HudBar&, engine::Mut<components::HealthState>,
                  engine::Changed<HudBar>>
        bars);

// An interface bar's background colour from its changed level.
void update_hud_bar_colors(
    engine::Query<const components::HealthState&, engine::Mut<engine::ui::BackgroundColor>,
                  engine::With<HudBar>, engine::Changed<components::HealthState>>
        bars);

// An interface-node bar whose HudBar was added or changed is ratio × 100 %
// of its parent's width: held to 0..100 %, and empty for a ratio that is
// not a number.
void resize_hud_fill(engine::Query<engine::Mut<engine::ui::Node>, const HudBar&, engine::Changed<HudBar>> bars);

// The name's level from the creature's changed Health, written only when it
// differs.
void update_display_name_health_state(
    engine::Query<const components::AgentHud&, const components::Health&, engine::Changed<components::Health>>
        changed,
    engine::Query<engine::Mut<components::HealthState>, engine::With<components::DisplayName>> names);

// The name's colour from its changed level.
void update_display_name_color(
    engine::Query<const components::HealthState&, engine::Mut<engine::text::Text>,
                  engine::With<components::DisplayName>, engine::Changed<components::HealthState>>
        names);

// Names and bar frames shown or hidden by Settings, for every plate when the
// settings changed, else for new or changed plates. Without the resource the
// default settings hold.
void apply_hud_settings(
    engine::OptRes<game_ui::settings::Settings> settings,
    engine::Query<const components::AgentHud&> plates,
    engine::Query<engine::Entity, engine::Changed<components::AgentHud>> changed_plates,
    engine::Query<const engine::Parent&> parents,
    engine::Query<engine::Mut<engine::Visibility>> visibility);

// ---- post-update, in game, before visibility propagation ------------------

// With exactly one player creature: a plate is shown (explicitly visible)
// when its creature stands on the player's floor and, with a viewport
// centre, in view of it or of the player; hidden otherwise.
void update_hud_visibility(
    engine::Query<const Position&, engine::With<player::components::Player>> player,
    engine::Res<map::viewport::ViewportCenter> center,
    engine::Query<const components::AgentHud&, const Position&> plates,
    engine::Query<engine::Mut<engine::Visibility>, engine::With<components::WorldHud>> roots);

}  // namespace agent::hud

namespace agent::world_hud {

// A plate fill's size from its changed ratio: (29 × ratio, 2).
void resize_world_hud_fill(
    engine::Query<const hud::HudBar&, engine::Mut<engine::render::Sprite>, engine::Changed<hud::HudBar>>
        bars);

// A plate fill's colour from its changed level.
void update_world_hud_bar_colors(
    engine::Query<const components::HealthState&, engine::Mut<engine::render::Sprite>,
                  engine::With<hud::HudBar>, engine::Changed<components::HealthState>>
        bars);

}  // namespace agent::world_hud
