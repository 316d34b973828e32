/*
 * Assembles the window from the inside out: three icon buttons, a row that holds them, a bevelled
 * frame around the row, and last the link into the dock. The buttons know nothing of what they
 * start; each click is turned into one event, and whoever observes that event does the work. One
 * window id, taken once per call, ties the row to its frame.
 */
#include "src/game_ui/button_row.hpp"

#include "src/game_ui/button.hpp"
#include "src/game_ui/settings/window.hpp"
#include "src/game_ui/skills/events.hpp"
#include "src/shared/game_ui/style.hpp"
#include "src/shared/game_ui/window_ids.hpp"
#include "src/network/systems/systems.hpp"

#include "engine/ui/pointer.hpp"

namespace game_ui::button_row {

using engine::Entity;
using engine::ui::Node;
using engine::ui::Val;

namespace {

constexpr float kWindowWidth = 180;
constexpr float kWindowHeight = 30;
constexpr int kWindowZ = 11;

// A button whose click raises `E` and goes no further.
template <class E>
Entity spawn_button(engine::Commands& commands, std::string_view label, const assets::ImageHandle& icon,
                    const assets::GameUiAssets& assets) {
    // Without a size the button fits its icon. The label is passed along but not displayed,
    // because an icon is given.
    const Entity button = button::spawn_panel_button(commands, label, icon, assets, std::nullopt);
    // The observer captures nothing and builds the event on each click, so `E` must be
    // constructible from empty braces.
    commands.entity(button).observe([](engine::Trigger<engine::ui::Pointer<engine::ui::Click>> click,
                                       engine::Commands c) {
        // Without this the click would travel on to the row, the frame and the dock, where other
        // click observers could act on it as well.
        click.propagate(false);
        c.trigger(E{});
    });
    return button;
}

}  // namespace

void spawn_button_row(engine::Commands commands,
                      engine::Query<Entity, const window::UIWindowDock&, engine::With<window::RightPanelDock>> docks,
                      engine::Res<assets::GameUiAssets> assets) {
    const auto dock = docks.single();
    if (!dock) return;
    const auto& [dock_entity, dock_id] = *dock;
    // Taken only after the dock was found, so an early return uses up no id. UIWindow on the frame
    // and UiWindowRef on the row must carry the same value.
    const window::WindowId id = window::next_window_id();

    const auto& icons = assets->button_icons;
    const Entity logout = spawn_button<network::systems::RequestLogout>(commands, "Logout", icons.logout, *assets);
    const Entity skills = spawn_button<skills::ToggleSkillsWindow>(commands, "Skills", icons.skills, *assets);
    const Entity options =
        spawn_button<settings::window::OpenOptionsWindow>(commands, "Options", icons.options, *assets);

    Node row;
    row.width = Val::percent(100);
    row.height = Val::percent(100);
    row.padding = {Val::px(15), Val::px(15), Val::px(4), Val::px(4)};
    row.column_gap = Val::px(4);
    row.align_items = engine::ui::AlignItems::Center;
    row.justify_content = engine::ui::JustifyContent::Start;
    // "Logout" at the right end.
    const Entity row_e =
        commands.spawn(row, window::UiWindowRef{id}).add_child(options).add_child(skills).add_child(logout).id();

    Node frame;
    frame.width = Val::px(kWindowWidth);
    // The minimum equals the height, so the layout cannot squeeze the window below 30 pixels when
    // the dock runs short of space.
    frame.height = Val::px(kWindowHeight);
    frame.min_height = Val::px(kWindowHeight);
    frame.flex_direction = engine::ui::FlexDirection::Column;
    // Shifts the frame left by 2 pixels, the same amount as its border width.
    frame.left = Val::px(-2);
    frame.overflow = engine::ui::Overflow::both(engine::ui::OverflowAxis::Hidden);
    frame.border = engine::ui::Sides::all(Val::px(2));
    const Entity window_e = commands
                                .spawn(window::UIWindow{id, dock_id.id}, window::Index{0}, frame,
                                       style::raised_bevel(), engine::ui::ZIndex{kWindowZ})
                                .add_child(row_e)
                                .id();
    // Until this link is made the whole tree has no parent; it is attached to the dock in one
    // step.
    commands.entity(dock_entity).add_child(window_e);
}

}  // namespace game_ui::button_row
