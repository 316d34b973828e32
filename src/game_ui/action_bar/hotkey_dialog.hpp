#pragma once
// The hotkey dialog: while it is the topmost dialog the next named key
// pressed (with any of Ctrl, Shift and Alt held) is captured and shown, with
// a warning when a built-in control holds it or another slot uses it. Ok
// binds it (a reserved key leaves the dialog open), "Clear" unbinds the
// slot, Cancel changes nothing. The keys live only in Keybinds.
#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/modal.hpp"
#include "src/player/keyboard.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/input/button_input.hpp"
#include "engine/text/components.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace game_ui::action_bar::hotkey_dialog {

inline constexpr std::string_view kClearButton = "clear";
inline constexpr std::string_view kReservedWarning = "This hotkey is reserved and cannot be assigned.";
inline constexpr std::string_view kInUseWarning = "This hotkey is already in use and will be overwritten.";

// On the dialog's root: the key shown and the slot it is for.
struct HotkeyDialog {
    std::optional<player::keyboard::Hotkey> hotkey;
    std::uint16_t slot = 0;
};
struct HotkeyFieldText {};
struct HotkeyWarningText {};

std::string dialog_title(std::uint16_t slot);
// "None", or the key's label.
std::string field_text(const std::optional<player::keyboard::Hotkey>& hotkey);
// The warning for showing `hotkey` in the dialog of `slot`.
std::string_view warning(const std::optional<player::keyboard::Hotkey>& hotkey, std::uint16_t slot,
                         const player::keyboard::Keybinds& binds);
// The hotkey of the first key that went down this frame and can be bound,
// Enter excepted (it confirms the dialog).
std::optional<player::keyboard::Hotkey> captured_key(const player::keyboard::Keys& keys);

void on_open_hotkey_dialog(engine::Trigger<OpenHotkeyDialog> event, engine::Commands commands,
                           engine::Res<assets::GameUiAssets> ui, engine::ResMut<modal::ModalOrder> order,
                           engine::Res<player::keyboard::Keybinds> binds,
                           engine::Query<engine::Entity, engine::With<HotkeyDialog>> open);

void capture_hotkey(engine::Res<player::keyboard::Keys> keys,
                    engine::Query<engine::Entity, const modal::ModalDialogRoot&> modals,
                    engine::Query<engine::Mut<HotkeyDialog>> dialogs);

void refresh_hotkey_dialog(
    engine::Query<const HotkeyDialog&, engine::Changed<HotkeyDialog>> dialogs,
    engine::Res<player::keyboard::Keybinds> binds,
    engine::Query<engine::Mut<engine::text::Text>, engine::With<HotkeyFieldText>> fields,
    engine::Query<engine::Mut<engine::text::Text>, engine::With<HotkeyWarningText>, engine::Without<HotkeyFieldText>>
        warnings);

void on_hotkey_dialog_button(engine::Trigger<modal::DialogButtonPressed> event, engine::Commands commands,
                             engine::OptResMut<player::keyboard::Keybinds> binds,
                             engine::Query<const HotkeyDialog&> dialogs);

}  // namespace game_ui::action_bar::hotkey_dialog
