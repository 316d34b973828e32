/*
 * Turns health and mana into bar widths, colours and visibility through a chain of change-filtered
 * systems: points set a bar's ratio, the ratio sets its level and width, and the level sets its
 * colour. Each link wakes on the mark left by the one before, so running them out of order delays
 * the result to a later update. The name skips HudBar and takes its level straight from Health.
 * Plate fills and interface bars share the ratio and level steps, then part ways by component,
 * Sprite or Node and BackgroundColor. Settings write the name and bar frames while position writes
 * the plate's root, so neither undoes the other.
 */
#include "src/agent/hud.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace agent::hud {

// Tests run from the highest threshold down and the first one met wins: 0.55 fails 0.9 and 0.6,
// meets 0.5 and gives 2. The literals must stay floats, because 45 ÷ 50 in single precision equals
// 0.9f but lies just below the double 0.9.
std::uint8_t health_level(float ratio) {
    if (ratio >= 0.9f) return 4;
    if (ratio >= 0.6f) return 3;
    if (ratio >= 0.5f) return 2;
    if (ratio >= 0.3f) return 1;
    return 0;
}

float raw_ratio(std::uint32_t current, std::uint32_t max) {
    // Both operands are cast before dividing; as integers, 3 ÷ 4 would be 0 instead of 0.75.
    return static_cast<float>(current) / static_cast<float>(max);
}

float fill_ratio(std::uint32_t current, std::uint32_t max) {
    // Zero is caught first because clamp would pass a not-a-number result through. With a real
    // max, 150 of 100 gives 1.5 and is held to 1.
    if (max == 0) return 0.0f;
    return std::clamp(raw_ratio(current, max), 0.0f, 1.0f);
}

engine::render::Color level_color(std::uint8_t level) {
    static const std::array<engine::render::Color, 5> colors{
        engine::render::Color::srgb(1.0f, 0.0f, 0.0f), engine::render::Color::srgb(1.0f, 0.5f, 0.0f),
        engine::render::Color::srgb_u8(250, 235, 0), engine::render::Color::srgb_u8(154, 205, 50),
        engine::render::Color::srgb_u8(0, 188, 0)};
    // The level is the index into the table, from red at 0 to green at 4. The cap keeps a level
    // such as 7 inside the five entries.
    return colors[std::min<std::uint8_t>(level, 4)];
}

void update_hud_bar_ratios(
    engine::Query<const components::AgentHud&, const components::Health*, const components::Mana*,
                  engine::Or<engine::Changed<components::Health>, engine::Changed<components::Mana>>>
        changed,
    engine::Query<engine::Mut<HudBar>> bars) {
    // Skips a bar the plate does not have. Since the filter accepts a change of either component,
    // a health change also rewrites the mana ratio and marks that bar changed.
    const auto write = [&](const std::optional<engine::Entity>& fill, std::uint32_t current, std::uint32_t max) {
        if (!fill) return;
        if (auto bar = bars.get(*fill)) bar->edit().ratio = fill_ratio(current, max);
    };
    changed.for_each([&](const components::AgentHud& hud, const components::Health* health,
                         const components::Mana* mana) {
        if (health) write(hud.health_bar, health->current, health->max);
        if (mana) write(hud.mana_bar, mana->current, mana->max);
    });
}

void update_hud_bar_health_state(
    engine::Query<const HudBar&, engine::Mut<components::HealthState>,
                  engine::Changed<HudBar>>
        bars) {
    bars.for_each([](const HudBar& bar, engine::Mut<components::HealthState> state) {
        // Serves plate fills and interface bars alike, as it asks for no drawing component.
        state.edit().level = health_level(bar.ratio);
    });
}

void update_hud_bar_colors(
    engine::Query<const components::HealthState&, engine::Mut<engine::ui::BackgroundColor>,
                  engine::With<HudBar>, engine::Changed<components::HealthState>>
        bars) {
    bars.for_each([](const components::HealthState& state, engine::Mut<engine::ui::BackgroundColor> background) {
        background.edit().color = level_color(state.level);
    });
}

void resize_hud_fill(engine::Query<engine::Mut<engine::ui::Node>, const HudBar&, engine::Changed<HudBar>> bars) {
    for (auto [node, bar] : bars) {
        // A ratio that is not a number needs its own test, since clamp returns it unchanged. A
        // ratio of 0.25 gives a width of 25 %.
        const float ratio = std::isnan(bar.ratio) ? 0.0f : std::clamp(bar.ratio, 0.0f, 1.0f);
        const engine::ui::Val width = engine::ui::Val::percent(ratio * 100.0f);
        // Compared through the read access first, so an equal width does not mark the node as
        // changed.
        if (node.get().width != width) node.edit().width = width;
    }
}

void update_display_name_health_state(
    engine::Query<const components::AgentHud&, const components::Health&, engine::Changed<components::Health>>
        changed,
    engine::Query<engine::Mut<components::HealthState>, engine::With<components::DisplayName>> names) {
    changed.for_each([&](const components::AgentHud& hud, const components::Health& health) {
        // Writing on a difference alone keeps the colour system idle while health moves within one
        // class: from 80 to 70 of 100 the level stays 3 and the text is not touched.
        if (auto state = names.get(hud.name_plate))
            state->set_if_neq({health_level(raw_ratio(health.current, health.max))});
    });
}

void update_display_name_color(
    engine::Query<const components::HealthState&, engine::Mut<engine::text::Text>,
                  engine::With<components::DisplayName>, engine::Changed<components::HealthState>>
        names) {
    names.for_each([](const components::HealthState& state, engine::Mut<engine::text::Text> text) {
        const engine::render::Color color = level_color(state.level);
        // The colour is held per section, so a name made of several sections needs it set on all
        // of them.
        for (auto& span : text.edit().sections) span.color = color;
    });
}

namespace {

void show(engine::Query<engine::Mut<engine::Visibility>>& visibility, engine::Entity e, bool on) {
    // Uses Inherited rather than Visible, so a part that is switched on still follows its parent,
    // for instance when that parent is hidden.
    if (auto v = visibility.get(e)) v->set_if_neq(on ? engine::Visibility::Inherited : engine::Visibility::Hidden);
}

}  // namespace

void apply_hud_settings(
    engine::OptRes<game_ui::settings::Settings> settings,
    engine::Query<const components::AgentHud&> plates,
    engine::Query<engine::Entity, engine::Changed<components::AgentHud>> changed_plates,
    engine::Query<const engine::Parent&> parents,
    engine::Query<engine::Mut<engine::Visibility>> visibility) {
    const game_ui::settings::Settings current = settings ? *settings : game_ui::settings::Settings{};
    const auto apply = [&](const components::AgentHud& hud) {
        show(visibility, hud.name_plate, current.show_names);
        // The setting acts on the fill's parent, the frame, so that frame and fill disappear
        // together. A creature without a mana bar has an empty entry here and is skipped.
        for (const auto& fill : {hud.health_bar, hud.mana_bar}) {
            if (!fill) continue;
            if (const engine::Parent* frame = parents.get(*fill)) show(visibility, frame->get(), current.show_health_bars);
        }
    };
    // The full pass already covers new and changed plates, hence the early return.
    if (settings.is_changed()) {
        plates.for_each(apply);
        return;
    }
    for (engine::Entity e : changed_plates)
        if (const components::AgentHud* hud = plates.get(e)) apply(*hud);
}

void update_hud_visibility(
    engine::Query<const Position&, engine::With<player::components::Player>> player,
    engine::Res<map::viewport::ViewportCenter> center,
    engine::Query<const components::AgentHud&, const Position&> plates,
    engine::Query<engine::Mut<engine::Visibility>, engine::With<components::WorldHud>> roots) {
    const Position* me = player.single();
    // Without a single player there is no floor to compare with, so the roots keep the visibility
    // they last had.
    if (!me) return;
    const Position mine = *me;
    plates.for_each([&](const components::AgentHud& hud, const Position& at) {
        // The floor is tested first and rules out other floors whatever the viewport says. While
        // no centre is set, sharing the floor is enough.
        const bool shown =
            at.z == mine.z && (!center->center || map::viewport::is_visible(*center->center, mine, at));
        if (auto v = roots.get(hud.root)) v->set_if_neq(shown ? engine::Visibility::Visible : engine::Visibility::Hidden);
    });
}

}  // namespace agent::hud

namespace agent::world_hud {

void resize_world_hud_fill(
    engine::Query<const hud::HudBar&, engine::Mut<engine::render::Sprite>, engine::Changed<hud::HudBar>>
        bars) {
    bars.for_each([](const hud::HudBar& bar, engine::Mut<engine::render::Sprite> sprite) {
        // Width follows the ratio in world units: 0.5 gives 14.5 of 29, at constant height.
        sprite.edit().custom_size = engine::Vec2{hud::kFillWidth * bar.ratio, hud::kFillHeight};
    });
}

void update_world_hud_bar_colors(
    engine::Query<const components::HealthState&, engine::Mut<engine::render::Sprite>,
                  engine::With<hud::HudBar>, engine::Changed<components::HealthState>>
        bars) {
    // The sprite counterpart of update_hud_bar_colors. Both take the colour from level_color, so a
    // class looks the same on a plate and in the interface.
    bars.for_each([](const components::HealthState& state, engine::Mut<engine::render::Sprite> sprite) {
        sprite.edit().color = hud::level_color(state.level);
    });
}

}  // namespace agent::world_hud
