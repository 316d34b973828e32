/*
 * Asks how a chosen spell or item is to be aimed, then stores it in its slot. The modal's root
 * carries TargetDialog, which holds the object, the slot and the current aim. Clicking an option
 * changes the aim there, and update_aim_options then repaints the small squares to match. Both the
 * icon shown and the action stored on Ok come from chosen_action, so the two cannot differ in
 * object. The bar is untouched until Ok is pressed.
 */
#include "src/game_ui/action_bar/target_dialog.hpp"

#include "src/shared/game_ui/style.hpp"

#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

#include <array>
#include <fmt/format.h>

namespace game_ui::action_bar::target_dialog {

using engine::Entity;
using engine::render::Color;
using engine::ui::Node;
using engine::ui::Val;

namespace {

struct Option {
    Aim aim;
    const char* label;
};
// The order here is the order of the rows in the dialog.
constexpr std::array<Option, 3> kOptions{{
    {Aim::Yourself, "Use on yourself"},
    {Aim::Target, "Use on target"},
    {Aim::Crosshair, "With crosshair"},
}};

// Builds one option: a square that shows whether it is chosen, and its label. Both ignore the
// pointer, so a click on either one reaches the row, which holds the handler.
Entity spawn_aim_option(engine::Commands& commands, const Option& option, Entity dialog,
                        const assets::GameUiAssets& ui) {
    Node square;
    square.width = Val::px(10);
    square.height = Val::px(10);
    square.margin.right = Val::px(6);
    square.border = engine::ui::Sides::all(Val::px(1));
    square.flex_shrink = 0;
    Node row;
    row.align_items = engine::ui::AlignItems::Center;
    // Taken by value for the click handler, which runs long after this call has returned.
    const Aim aim = option.aim;
    return commands.spawn(row)
        .with_children([&](engine::ChildSpawner& r) {
            r.spawn(AimIndicator{aim}, square, style::sunken_bevel(), engine::ui::BackgroundColor{Color::transparent()},
                    engine::ui::Pickable::ignore());
            r.spawn(engine::ui::UiText{},
                    style::interface_text(option.label, ui.font_bold, 11, style::kBodyWeight, style::kTextGrey),
                    engine::ui::Pickable::ignore());
        })
        .observe([dialog, aim](engine::Trigger<engine::ui::Pointer<engine::ui::Click>> click,
                               engine::Query<engine::Mut<TargetDialog>> dialogs) {
            if (click->event.button != engine::input::MouseButton::Left) return;
            // Sets the aim alone. The edit marks the dialog as changed, and the squares are
            // repainted from that; a dialog already gone is skipped.
            if (auto state = dialogs.get(dialog)) state->edit().aim = aim;
        })
        .id();
}

}  // namespace

std::string dialog_title(std::uint16_t slot) {
    return fmt::format("Assign Object to Action Button {}", std::uint32_t{slot} + 1);
}

// Turns the dialog's state into a slot action. The aim is always filled in, unlike that of a spell
// which cannot be aimed, which the spell dialog stores with none.
SlotAction chosen_action(const TargetDialog& dialog) {
    if (const auto* spell = std::get_if<network::messages::SpellId>(&dialog.object))
        return SpellAction{spell->value, dialog.aim};
    // Whatever is not a spell is read as an item; std::get throws if the object holds any other
    // type.
    return ItemAction{std::get<network::messages::ItemId>(dialog.object).value, dialog.aim};
}

void on_open_target_dialog(engine::Trigger<OpenTargetDialog> event, engine::Commands commands,
                           engine::Res<assets::GameUiAssets> ui, engine::ResMut<modal::ModalOrder> order,
                           engine::OptRes<core::spells::SpellBook> book, engine::OptRes<core::items::ItemConfigs> items,
                           engine::OptRes<core::sprite::Appearances> appearances, engine::ResMut<ActionBarAssets> icons,
                           engine::ResMut<engine::asset::Assets<engine::asset::TextureAtlasLayout>> layouts,
                           engine::Query<engine::Entity, engine::With<TargetDialog>> open) {
    // A request is dropped while a target dialog is already open, so its choice is not replaced
    // midway.
    if (!open.is_empty()) return;
    const modal::SpawnedModal dialog =
        modal::ModalDialog{.title = dialog_title(event->slot),
                           .buttons = {{modal::DialogButtonId::ok(), "Ok"}, {modal::DialogButtonId::cancel(), "Cancel"}},
                           .width = Val::px(300)}
            .spawn(commands, *ui, order.edit());
    // Yourself is chosen from the start, so Ok is valid without a click on any option. The state
    // is also kept in a local, because the icon below is worked out from it.
    const TargetDialog state{event->object, event->slot, Aim::Yourself};
    commands.entity(dialog.root).insert(state);

    Node box;
    box.width = Val::px(40);
    box.height = Val::px(40);
    box.border = engine::ui::Sides::all(Val::px(1));
    box.align_items = engine::ui::AlignItems::Center;
    box.justify_content = engine::ui::JustifyContent::Center;
    box.flex_shrink = 0;
    auto icon_box = commands.spawn(box, style::sunken_bevel(), engine::ui::BackgroundColor{style::kFieldBackground});
    // Shown as its cell shows it: the icon of the action it will become.
    const SlotAction shown = chosen_action(state);
    // Bypassing change detection keeps the opening of a dialog from marking ActionBarAssets as
    // changed. If no icon is found, the box stays empty at its fixed 40 by 40 size.
    if (auto icon = action_icon(shown, book.get(), items.get(), appearances.get(), icons.bypass_change_detection(),
                                layouts.edit()))
        icon_box.add_child(spawn_icon_node(commands, *icon));

    Node column;
    column.flex_direction = engine::ui::FlexDirection::Column;
    column.row_gap = Val::px(4);
    auto options = commands.spawn(column);
    for (const Option& option : kOptions) options.add_child(spawn_aim_option(commands, option, dialog.root, *ui));

    Node outer;
    outer.column_gap = Val::px(10);
    const Entity row = commands.spawn(outer).add_child(icon_box.id()).add_child(options.id()).id();
    commands.entity(dialog.content).add_child(row);
}

void on_target_dialog_button(engine::Trigger<modal::DialogButtonPressed> event, engine::Commands commands,
                             engine::ResMut<ActionBar> bar, engine::Query<const TargetDialog&> dialogs) {
    // Button events of other dialogs arrive here too; they carry no TargetDialog and are left
    // alone.
    const TargetDialog* dialog = dialogs.get(event->dialog);
    if (!dialog) return;
    // Ok replaces whatever the slot held, or adds an entry if it had none. The edit marks the bar
    // as changed, so it is redrawn and saved. Any other button just closes the dialog.
    if (event->button == modal::DialogButtonId::ok())
        bar.edit().slots.insert_or_assign(dialog->slot, chosen_action(*dialog));
    commands.despawn(event->dialog);
}

// Repaints the squares after the dialog changed. Going from Yourself to Crosshair fills the third
// square grey and makes the first transparent again.
void update_aim_options(engine::Query<const TargetDialog&, engine::Changed<TargetDialog>> dialogs,
                        engine::Query<const AimIndicator&, engine::Mut<engine::ui::BackgroundColor>> indicators) {
    const auto first = dialogs.begin();
    if (!(first != dialogs.end())) return;
    const Aim chosen = (*first).aim;
    for (auto [indicator, background] : indicators) {
        const Color want = indicator.aim == chosen ? style::kTextGrey : Color::transparent();
        // The second square already has its colour in that case, so it is not written and not
        // marked as changed.
        if (background->color != want) background.edit().color = want;
    }
}

}  // namespace game_ui::action_bar::target_dialog
