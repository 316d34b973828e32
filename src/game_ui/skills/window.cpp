/*
 * Builds the skills window's content and keeps its numbers current. Toggling either closes the
 * open window or spawns a content tree from SkillsState and hands its root to the window system.
 * While building, each row entity gets a component holding the ids of its value text and, for
 * skills, its bar; update_skills_window later writes through those ids without walking the tree.
 * Since that update adds no rows, a skill first reported while the window is open appears only
 * when it is opened again.
 */
#include "src/game_ui/skills/window.hpp"

#include "src/game_ui/format.hpp"
#include "src/shared/game_ui/style.hpp"

#include "engine/ui/extract.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include <algorithm>
#include <string>

namespace game_ui::skills::window {

using engine::Entity;
using engine::ui::Node;
using engine::ui::Val;

namespace {

// Queues a text entity without a parent; the caller has to attach it to a row, as spawn_pair does.
Entity spawn_text(engine::Commands& commands, const assets::GameUiAssets& assets, std::string text) {
    return commands
        .spawn(engine::ui::UiText{}, style::interface_text(std::move(text), assets.font_bold, style::kFontSize,
                                                           style::kTitleWeight, style::kTextGrey))
        .id();
}

// A full-width row with its first child at the left edge and its last at
// the right.
Node spread_row() {
    Node n;
    n.width = Val::percent(100);
    n.flex_direction = engine::ui::FlexDirection::Row;
    n.justify_content = engine::ui::JustifyContent::SpaceBetween;
    return n;
}

// A label and its value spread over one row; returns the row and the value.
std::pair<Entity, Entity> spawn_pair(engine::Commands& commands, const assets::GameUiAssets& assets,
                                     std::string_view label, std::string value) {
    // The value is spawned first so that its id can be returned, but it is added as the second
    // child, because child order decides which of the two stands at the right edge.
    const Entity value_text = spawn_text(commands, assets, std::move(value));
    const Entity row = commands.spawn(spread_row()).id();
    commands.entity(row).add_child(spawn_text(commands, assets, std::string(label))).add_child(value_text);
    return {row, value_text};
}

// Stacks the label and level over a progress track. SkillRow sits on the outer entity and
// remembers the level text, the bar and the skill, which is all the update needs to refresh the
// row.
Entity spawn_skill_row(engine::Commands& commands, const assets::GameUiAssets& assets, Skill skill,
                       std::string_view name, const state::SkillProgress& progress) {
    const auto [header, level] = spawn_pair(commands, assets, name, std::to_string(progress.level));

    // Only the height is set here. The width follows from HudBar's ratio, which the creature HUD
    // applies as it does for the top bar's fills.
    Node fill;
    fill.height = Val::percent(100);
    const Entity bar = commands
                           .spawn(agent::hud::HudBar{progress_ratio(progress.percent_bp)}, fill,
                                  engine::ui::BackgroundColor{engine::render::Color::srgb(1, 0, 0)})
                           .id();
    Node track_node;
    track_node.width = Val::percent(100);
    track_node.height = Val::px(5);
    track_node.border = engine::ui::Sides::all(Val::px(1));
    const Entity track =
        commands.spawn(track_node, engine::ui::BorderColor::all(engine::render::Color::srgb(0, 0, 0))).id();
    commands.entity(track).add_child(bar);

    Node row_node;
    row_node.width = Val::percent(100);
    row_node.flex_direction = engine::ui::FlexDirection::Column;
    const Entity row = commands.spawn(SkillRow{level, bar, skill}, row_node).id();
    commands.entity(row).add_child(header).add_child(track);
    return row;
}

// A two-pixel groove, dark over light.
Entity spawn_separator(engine::Commands& commands) {
    Node node;
    node.width = Val::percent(100);
    node.height = Val::px(1);
    // The node has no child and no background: the dark top border and the light bottom border are
    // the whole groove.
    node.border.top = Val::px(1);
    node.border.bottom = Val::px(1);
    return commands
        .spawn(node, engine::ui::BorderColor{.left = engine::render::Color::transparent(),
                                             .right = engine::render::Color::transparent(),
                                             .top = style::kDarkBevel,
                                             .bottom = style::kLightBevel})
        .id();
}

void write_text(engine::Query<engine::Mut<engine::text::Text>>& texts, Entity e, const std::string& value) {
    auto text = texts.get(e);
    // Comparing before edit() keeps an unchanged number from marking its Text as changed. A
    // missing entity or a text without sections is passed over, so the row ids may outlive what
    // they name.
    if (!text || text->get().sections.empty() || text->get().sections[0].text == value) return;
    text->edit().sections[0].text = value;
}

}  // namespace

float progress_ratio(std::uint16_t percent_bp) {
    // The cap is applied before the conversion, so the result stays within 0 to 1: 2550 gives
    // 0.255, while 12000 is cut to 10000 and gives 1.
    return static_cast<float>(std::min<std::uint16_t>(percent_bp, 10000)) / 10000.0f;
}

// Everything here is queued on `commands`, and the root is returned without a parent;
// on_toggle_skills_window passes it on to be placed in a window.
Entity spawn_content(engine::Commands& commands, const assets::GameUiAssets& assets,
                     const state::SkillsState& skills) {
    Node root_node;
    root_node.width = Val::percent(100);
    root_node.flex_direction = engine::ui::FlexDirection::Column;
    root_node.padding = engine::ui::Sides::all(Val::px(4));
    root_node.row_gap = Val::px(10);
    engine::ui::ImageNode background;
    background.image = assets.background_light;
    background.mode = engine::ui::ImageScaleMode::Tiled;
    background.tile_scale = 1.0f;
    const Entity root = commands.spawn(SkillsWindow{}, root_node, std::move(background)).id();

    const auto [experience_row, experience] =
        spawn_pair(commands, assets, "Experience", format_thousands(skills.experience));
    // The component can be added only now, because it needs the id of the value text that
    // spawn_pair created.
    commands.entity(experience_row).insert(ExperienceRow{experience});
    const auto [speed_row, speed] = spawn_pair(commands, assets, "Speed", std::to_string(skills.speed));
    commands.entity(speed_row).insert(SpeedRow{speed});
    commands.entity(root).add_child(experience_row).add_child(speed_row);

    // Walking kRows instead of the map fixes the order and leaves out unreported skills. With only
    // Sword and Level known, the root's children are experience, speed, Level, the groove and
    // Sword.
    for (const auto& [skill, name] : kRows) {
        const auto known = skills.skills.find(skill);
        if (known == skills.skills.end()) continue;
        commands.entity(root).add_child(spawn_skill_row(commands, assets, skill, name, known->second));
        // This stands after the `continue`, so without a level row there is no groove either.
        if (skill == Skill::Level) commands.entity(root).add_child(spawn_separator(commands));
    }
    return root;
}

// With no skills window open the row queries are empty and nothing is written. Experience and
// speed always have a value, so unlike the skills they need no lookup that could fail.
void update_skills_window(engine::Res<state::SkillsState> skills,
                          engine::Query<const ExperienceRow&> experience_rows,
                          engine::Query<const SpeedRow&> speed_rows, engine::Query<const SkillRow&> skill_rows,
                          engine::Query<engine::Mut<engine::text::Text>> texts,
                          engine::Query<engine::Mut<agent::hud::HudBar>> bars) {
    for (const SkillRow& row : skill_rows) {
        const auto known = skills->skills.find(row.skill);
        if (known == skills->skills.end()) continue;
        write_text(texts, row.value, std::to_string(known->second.level));
        // set_if_neq leaves an equal ratio untouched, so one changed skill does not mark the other
        // bars as changed.
        if (auto bar = bars.get(row.bar)) bar->set_if_neq({progress_ratio(known->second.percent_bp)});
    }
    const std::string experience = format_thousands(skills->experience);
    for (const ExperienceRow& row : experience_rows) write_text(texts, row.value, experience);
    const std::string speed = std::to_string(skills->speed);
    for (const SpeedRow& row : speed_rows) write_text(texts, row.value, speed);
}

}  // namespace game_ui::skills::window

namespace game_ui::skills {

void on_toggle_skills_window(
    engine::Trigger<ToggleSkillsWindow>,
    engine::Query<const game_ui::window::UiWindowRef&, engine::With<window::SkillsWindow>> open,
    engine::Res<assets::GameUiAssets> assets, engine::Res<state::SkillsState> skills, engine::Commands commands) {
    // The SkillsWindow marker is on the content root; the UiWindowRef beside it names the
    // enclosing window, and that is the entity CloseUIWindow takes.
    if (const game_ui::window::UiWindowRef* ref = open.single()) {
        commands.trigger(game_ui::window::CloseUIWindow{ref->window});
        return;
    }
    // The content is queued before the trigger on the same `commands`, so its entities come first
    // and AddUIWindow can refer to the root.
    const engine::Entity content = window::spawn_content(commands, *assets, *skills);
    commands.trigger(game_ui::window::AddUIWindow{"Skills", {}, content, window::kContentHeight});
}

}  // namespace game_ui::skills
