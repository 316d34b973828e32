/*
 * Builds dialogs on top of the game interface and turns clicks and key presses into
 * DialogButtonPressed events. ModalDialog::spawn numbers each dialog from the shared ModalOrder,
 * wraps a panel from spawn_dialog_panel in a full-screen root, and gives each button an observer.
 * modal_keyboard uses the same number to find the topmost dialog and triggers the same event as a
 * click would. Nothing here closes a dialog: a press only reports the button and the root, and the
 * handler decides what follows.
 */
#include "src/game_ui/modal.hpp"

#include "src/camera/cameras.hpp"
#include "src/shared/core/game_state.hpp"
#include "src/game_ui/button.hpp"
#include "src/shared/game_ui/style.hpp"

#include "engine/render/components.hpp"
#include "engine/state/state.hpp"
#include "engine/ui/extract.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

#include <algorithm>
#include <climits>

namespace game_ui::modal {

using engine::Entity;
using engine::ui::FlexDirection;
using engine::ui::Node;
using engine::ui::Sides;
using engine::ui::Val;

namespace {

// Dialog number n gets the global z 100 + n, so the first one opened is at 101 and each later one
// lies above it.
inline constexpr int kModalZBase = 100;

Node full_width_column() {
    Node n;
    n.width = Val::percent(100);
    n.flex_direction = FlexDirection::Column;
    return n;
}


}  // namespace

// Spawns the parts loose and links them at the end. The frame is returned without a parent, so the
// caller has to attach it to a root.
DialogPanel spawn_dialog_panel(engine::Commands& commands, const assets::GameUiAssets& assets, std::string title,
                               const Node& frame) {
    const Entity frame_e = commands.spawn(frame, style::raised_bevel()).id();
    const Entity background = commands.spawn(full_width_column(), style::tiled(assets.background_light)).id();

    Node bar;
    bar.width = Val::percent(100);
    bar.height = Val::px(20);
    bar.padding.left = Val::px(6);
    bar.padding.right = Val::px(6);
    bar.flex_direction = FlexDirection::Row;
    bar.align_items = engine::ui::AlignItems::Center;
    bar.justify_content = engine::ui::JustifyContent::SpaceBetween;
    const Entity title_bar = commands.spawn(bar, style::tiled(assets.background_dark)).id();
    const Entity title_text =
        commands
            .spawn(engine::ui::UiText{}, style::interface_text(std::move(title), assets.font_bold, style::kFontSize,
                                                               style::kTitleWeight, engine::render::Color::white()))
            .id();

    Node well_frame_node = full_width_column();
    // No top border, because the title bar sits directly above.
    well_frame_node.border = {Val::px(2), Val::px(2), Val::px(0), Val::px(2)};
    const Entity well_frame =
        commands.spawn(well_frame_node, engine::ui::BorderColor::all(style::kDarkBevel)).id();
    Node well_node = full_width_column();
    well_node.border = Sides::all(Val::px(1));
    const Entity well = commands.spawn(well_node, style::sunken_bevel()).id();
    Node content_node = full_width_column();
    content_node.padding = Sides::all(Val::px(10));
    const Entity content = commands.spawn(ModalContent{}, content_node).id();

    commands.entity(frame_e).add_child(background);
    // The title bar is added first, which puts it on top in the column. In the same way, what a
    // caller adds to the well later lands below the content.
    commands.entity(background).add_child(title_bar).add_child(well_frame);
    commands.entity(title_bar).add_child(title_text);
    commands.entity(well_frame).add_child(well);
    commands.entity(well).add_child(content);
    return {frame_e, title_bar, well, content};
}

// Callable only on a temporary or moved dialog, because the title is moved out of it.
SpawnedModal ModalDialog::spawn(engine::Commands& commands, const assets::GameUiAssets& assets,
                                ModalOrder& order) && {
    // Incremented before use, so numbers start one above the stored count and a larger number
    // means a newer dialog.
    const std::uint64_t n = ++order.count;
    ModalDialogRoot root_state;
    root_state.order = n;
    // The first button is the one Enter presses. Without buttons the default stays unset, and
    // neither Enter nor Escape does anything.
    if (!buttons.empty()) root_state.default_button = buttons.front().id;
    root_state.has_cancel = std::any_of(buttons.begin(), buttons.end(),
                                        [](const DialogButton& b) { return b.id == DialogButtonId::cancel(); });

    Node root_node;
    root_node.position_type = engine::ui::PositionType::Absolute;
    root_node.width = Val::percent(100);
    root_node.height = Val::percent(100);
    root_node.flex_direction = FlexDirection::Row;
    root_node.align_items = engine::ui::AlignItems::Center;
    root_node.justify_content = engine::ui::JustifyContent::Center;
    // The sum is made in 64 bits and capped at INT_MAX before the cast, so a huge count cannot
    // wrap round to a negative z.
    const int z = static_cast<int>(std::min<std::uint64_t>(kModalZBase + n, INT_MAX));
    const Entity root = commands
                            .spawn(root_state, engine::StateScoped<core::GameState>{core::GameState::InGame},
                                   root_node, engine::ui::GlobalZIndex{z},
                                   engine::render::RenderLayers::layer(camera::kUiLayer))
                            .id();

    Node frame = full_width_column();
    frame.width = width;
    frame.border = Sides::all(Val::px(2));
    const DialogPanel panel = spawn_dialog_panel(commands, assets, std::move(title), frame);
    commands.entity(root).add_child(panel.frame);

    Node row;
    row.width = Val::percent(100);
    row.flex_direction = FlexDirection::Row;
    // No padding on top, since the content above already ends with 10 px of its own.
    row.padding = {Val::px(10), Val::px(10), Val::px(0), Val::px(10)};
    row.column_gap = Val::px(6);
    row.justify_content = engine::ui::JustifyContent::End;
    const Entity button_row = commands.spawn(row).id();
    commands.entity(panel.well).add_child(button_row);

    for (const DialogButton& b : buttons) {
        const Entity button =
            button::spawn_panel_button(commands, b.label, std::nullopt, assets, button::ButtonSize{64, 22});
        // The id and the root are captured by value: the observer outlives this call, while `b`
        // belongs to a dialog that is usually a temporary.
        commands.entity(button).observe(
            [id = b.id, root](engine::Trigger<engine::ui::Pointer<engine::ui::Click>>, engine::Commands c) {
                c.trigger(DialogButtonPressed{id, root});
            });
        commands.entity(button_row).add_child(button);
    }
    return {root, panel.content};
}

// With Ok as its only button, such a dialog answers to both Enter and Escape. The returned root is
// the one its DialogButtonPressed event will carry.
Entity spawn_message_modal(std::string_view title, std::string_view text, engine::Commands& commands,
                           const assets::GameUiAssets& assets, ModalOrder& order) {
    const SpawnedModal dialog = ModalDialog{.title = std::string(title),
                                            .buttons = {{DialogButtonId::ok(), "Ok"}},
                                            .width = Val::px(300)}
                                    .spawn(commands, assets, order);
    const Entity message =
        commands
            .spawn(engine::ui::UiText{}, style::interface_text(std::string(text), assets.font_bold, style::kFontSize,
                                                               style::kBodyWeight, style::kTextGrey))
            .id();
    commands.entity(dialog.content).add_child(message);
    return dialog.root;
}

// Only the dialog with the highest order gets the key, so one press never answers two stacked
// dialogs.
void modal_keyboard(engine::OptRes<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                    engine::OptRes<engine::ui::InputFocus> focus,
                    engine::Query<Entity, const ModalDialogRoot&> dialogs, engine::Commands commands) {
    if (!keys) return;
    using engine::input::KeyCode;
    const bool escape = keys->just_pressed(KeyCode::Escape);
    const bool enter = keys->any_just_pressed({KeyCode::Enter, KeyCode::NumpadEnter});
    if (!escape && !enter) return;

    Entity top = Entity::null();
    const ModalDialogRoot* top_state = nullptr;
    for (auto [e, state] : dialogs) {
        // On equal orders the one met later wins.
        if (!top_state || state.order >= top_state->order) {
            top = e;
            top_state = &state;
        }
    }
    if (!top_state) return;

    // Handled before the focus check, so Escape works while a text input has the focus, and it
    // wins if Enter is pressed in the same frame. Without a cancel button it presses Ok, but only
    // if Ok is the default; otherwise it is ignored.
    if (escape) {
        if (top_state->has_cancel)
            commands.trigger(DialogButtonPressed{DialogButtonId::cancel(), top});
        else if (top_state->default_button == DialogButtonId::ok())
            commands.trigger(DialogButtonPressed{DialogButtonId::ok(), top});
        return;
    }
    // While something has the input focus, Enter is left to it and does not press the default
    // button.
    if (focus && focus->is_set()) return;
    if (top_state->default_button) commands.trigger(DialogButtonPressed{*top_state->default_button, top});
}

}  // namespace game_ui::modal
