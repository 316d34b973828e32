/*
 * Runs the hotkey dialog from its opening to the button that ends it. Opening spawns a modal with
 * a HotkeyDialog component on its root, which holds the pending choice. capture_hotkey writes a
 * pressed key into that component, and the resulting change makes refresh_hotkey_dialog rewrite
 * the key and warning texts. Keybinds is only read along the way; on_hotkey_dialog_button is the
 * one place that changes it, from the component's contents, before the dialog is despawned.
 */
#include "src/game_ui/action_bar/hotkey_dialog.hpp"

#include "src/game_ui/action_bar/bar.hpp"
#include "src/shared/game_ui/style.hpp"

#include "engine/ui/text.hpp"

#include <fmt/format.h>

namespace game_ui::action_bar::hotkey_dialog {

using engine::Entity;
using engine::render::Color;
using engine::ui::Node;
using engine::ui::Val;
using player::keyboard::Hotkey;

namespace {

const Color kWarningColor = Color::srgb(0.95f, 0.3f, 0.3f);

engine::text::Text text(std::string value, const assets::GameUiAssets& ui, Color color) {
    return style::interface_text(std::move(value), ui.font_bold, 11, style::kBodyWeight, color);
}

// Compares first and calls edit() only for a different value, so an unchanged label is not marked
// as changed. A text without sections has nothing to replace and is left as it is.
void set_text(engine::Mut<engine::text::Text>& text, std::string_view value) {
    if (text->sections.empty() || text->sections[0].text == value) return;
    text.edit().sections[0].text = std::string(value);
}

}  // namespace

// Slots count from 0 but buttons are labelled from 1: slot 0 is "Action Button 1" and slot 65535
// is "Action Button 65536".
std::string dialog_title(std::uint16_t slot) {
    return fmt::format("Edit Hotkey for \"Action Bar: Action Button {}\"", std::uint32_t{slot} + 1);
}

std::string field_text(const std::optional<Hotkey>& hotkey) {
    return hotkey ? player::keyboard::format_hotkey(*hotkey) : std::string("None");
}

// No key, a free key and a key already on this very slot all give an empty text. A key bound to
// something other than an action slot is reserved; one bound to a different slot is in use. In the
// dialog of slot 3, a key held by slot 5 therefore shows kInUseWarning.
std::string_view warning(const std::optional<Hotkey>& hotkey, std::uint16_t slot,
                         const player::keyboard::Keybinds& binds) {
    if (!hotkey) return {};
    const auto action = binds.action_for(*hotkey);
    if (!action) return {};
    const auto* bound = std::get_if<player::keyboard::ActionSlot>(&*action);
    if (!bound) return kReservedWarning;
    return bound->slot == slot ? std::string_view{} : kInUseWarning;
}

std::optional<Hotkey> captured_key(const player::keyboard::Keys& keys) {
    for (const engine::input::KeyCode key : keys.get_just_pressed()) {
        if (key == engine::input::KeyCode::Enter) continue;
        // A key that yields no hotkey does not end the search, so another key that went down in
        // the same frame can still be taken.
        if (auto hotkey = player::keyboard::hotkey_from_input(key, keys)) return hotkey;
    }
    return std::nullopt;
}

void on_open_hotkey_dialog(engine::Trigger<OpenHotkeyDialog> event, engine::Commands commands,
                           engine::Res<assets::GameUiAssets> ui, engine::ResMut<modal::ModalOrder> order,
                           engine::Res<player::keyboard::Keybinds> binds,
                           engine::Query<engine::Entity, engine::With<HotkeyDialog>> open) {
    // One hotkey dialog at a time: a further request is dropped, even for another slot.
    if (!open.is_empty()) return;
    const std::uint16_t slot = event->slot;
    const std::optional<Hotkey> present = slot_hotkey(*binds, slot);
    const modal::SpawnedModal dialog =
        modal::ModalDialog{.title = dialog_title(slot),
                           .buttons = {{modal::DialogButtonId::ok(), "Ok"},
                                       {modal::DialogButtonId::custom_id(kClearButton), "Clear"},
                                       {modal::DialogButtonId::cancel(), "Cancel"}},
                           .width = Val::px(400)}
            .spawn(commands, *ui, order.edit());
    // Must sit on the root, because capture_hotkey looks the component up by the topmost modal's
    // root entity. Starting from the present key means that Ok without a key press binds the same
    // key again.
    commands.entity(dialog.root).insert(HotkeyDialog{present, slot});

    Node field;
    field.width = Val::percent(100);
    field.height = Val::px(24);
    field.margin.bottom = Val::px(8);
    field.border = engine::ui::Sides::all(Val::px(1));
    field.align_items = engine::ui::AlignItems::Center;
    field.justify_content = engine::ui::JustifyContent::Center;
    const Entity field_e =
        commands.spawn(field, style::sunken_bevel(), engine::ui::BackgroundColor{style::kFieldBackground})
            .with_children([&](engine::ChildSpawner& f) {
                // The marker component is how refresh_hotkey_dialog finds this text again.
                f.spawn(HotkeyFieldText{}, engine::ui::UiText{}, text(field_text(present), *ui, Color::white()));
            })
            .id();
    const Entity info =
        commands
            .spawn(engine::ui::UiText{},
                   text(fmt::format("Click \"Ok\" to assign the hotkey. Click \"Clear\" to remove the hotkey from "
                                    "\"Action Button {}\".",
                                    std::uint32_t{slot} + 1),
                        *ui, style::kTextGrey))
            .id();
    Node warning_node;
    warning_node.margin.top = Val::px(8);
    // Spawned even when there is nothing to warn about, so that a later key press has a text to
    // fill.
    const Entity warning_e = commands
                                 .spawn(HotkeyWarningText{}, warning_node, engine::ui::UiText{},
                                        text(std::string(warning(present, slot, *binds)), *ui, kWarningColor))
                                 .id();
    commands.entity(dialog.content).add_child(field_e).add_child(info).add_child(warning_e);
}

void capture_hotkey(engine::Res<player::keyboard::Keys> keys,
                    engine::Query<engine::Entity, const modal::ModalDialogRoot&> modals,
                    engine::Query<engine::Mut<HotkeyDialog>> dialogs) {
    std::optional<Entity> top;
    std::uint64_t highest = 0;
    // Finds the modal with the highest order. Testing `!top` first lets a modal of order 0 be
    // chosen, which the comparison with the initial 0 alone would miss.
    for (auto [entity, modal] : modals)
        if (!top || modal.order > highest) {
            top = entity;
            highest = modal.order;
        }
    if (!top) return;
    // If another modal lies on top, the lookup fails and the hotkey dialog below it receives no
    // keys.
    auto dialog = dialogs.get(*top);
    if (!dialog) return;
    const std::optional<Hotkey> hotkey = captured_key(*keys);
    // A frame without a usable key keeps the earlier choice, and pressing the shown key again does
    // not count as a change, so no refresh follows.
    if (hotkey && (*dialog)->hotkey != hotkey) dialog->edit().hotkey = hotkey;
}

// The Without filter keeps the two mutable Text queries from matching the same entity, so one
// system can hold both.
void refresh_hotkey_dialog(
    engine::Query<const HotkeyDialog&, engine::Changed<HotkeyDialog>> dialogs,
    engine::Res<player::keyboard::Keybinds> binds,
    engine::Query<engine::Mut<engine::text::Text>, engine::With<HotkeyFieldText>> fields,
    engine::Query<engine::Mut<engine::text::Text>, engine::With<HotkeyWarningText>, engine::Without<HotkeyFieldText>>
        warnings) {
    // Without a changed dialog there is nothing to redraw. Taking the first is enough, as
    // on_open_hotkey_dialog refuses a second one.
    const auto first = dialogs.begin();
    if (!(first != dialogs.end())) return;
    const HotkeyDialog& dialog = *first;
    for (auto text : fields) set_text(text, field_text(dialog.hotkey));
    for (auto text : warnings) set_text(text, warning(dialog.hotkey, dialog.slot, *binds));
}

void on_hotkey_dialog_button(engine::Trigger<modal::DialogButtonPressed> event, engine::Commands commands,
                             engine::OptResMut<player::keyboard::Keybinds> binds,
                             engine::Query<const HotkeyDialog&> dialogs) {
    // Presses from other modals carry no HotkeyDialog on their entity and are ignored here.
    const HotkeyDialog* dialog = dialogs.get(event->dialog);
    if (!dialog || !binds) return;
    const bool ok = event->button == modal::DialogButtonId::ok();
    // Ok with a key binds it; Ok while "None" is shown does the same as Clear and unbinds the
    // slot. Any other button, such as Cancel, skips both branches and only closes the dialog.
    if (ok && dialog->hotkey) {
        // A key a built-in control holds is refused; the dialog stays with its warning.
        if (!binds->edit().bind_action_slot(dialog->slot, *dialog->hotkey)) return;
    } else if (ok || event->button == modal::DialogButtonId::custom_id(kClearButton)) {
        binds->edit().remove_action_slots(dialog->slot);
    }
    commands.despawn(event->dialog);
}

}  // namespace game_ui::action_bar::hotkey_dialog
