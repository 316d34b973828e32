#pragma once
// Keys on the game screen: walking, turning, the chat input and action-bar
// slots, looked up with the held Ctrl, Shift and Alt in the binding table;
// a held key repeats its action at the interval of the settings. Escape
// leaves targeting or drops the combat target.
// Hotkeys and key names are in hotkey.hpp.
#include "src/shared/game_ui/settings.hpp"
#include "src/map/storage.hpp"
#include "src/network/messages/value_types.hpp"
#include "src/player/hotkey.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/target.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"
#include "engine/time/time.hpp"
#include "engine/time/timer.hpp"

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace game_ui::modal {
struct ModalDialogRoot;
}
namespace game_ui::chat::state {
struct ChatMode;
}
namespace game_ui::context_menu {
struct ContextMenuRoot;
}
namespace engine::ui {
struct InputFocus;
}

namespace player::keyboard {

using engine::input::KeyCode;
using Keys = engine::input::ButtonInput<KeyCode>;

struct Walk {
    network::messages::WalkDirection direction;
    friend bool operator==(const Walk&, const Walk&) = default;
};
struct Turn {
    network::messages::Direction facing;
    friend bool operator==(const Turn&, const Turn&) = default;
};
struct Chat {
    friend bool operator==(const Chat&, const Chat&) = default;
};
struct ActionSlot {
    std::uint16_t slot = 0;
    friend bool operator==(const ActionSlot&, const ActionSlot&) = default;
};
using KeyAction = std::variant<Walk, Turn, Chat, ActionSlot>;

// One action per hotkey, any number of hotkeys per action, at most one
// hotkey per action slot. Walk, turn and chat bindings never change while
// the program runs; the action bar adds and removes slot bindings only.
class Keybinds {
public:
    std::optional<KeyAction> action_for(const Hotkey& hotkey) const;
    // Binds `hotkey` to slot `slot`, taking it from another slot and the
    // slot's old hotkey away; refuses (false, nothing changed) a hotkey
    // bound to a walk, a turn or the chat.
    bool bind_action_slot(std::uint16_t slot, const Hotkey& hotkey);
    // Removes the slot bindings: every one, or those of one slot.
    void remove_action_slots(std::optional<std::uint16_t> slot = std::nullopt);
    void bind(const Hotkey& hotkey, const KeyAction& action) { bindings_.insert_or_assign(hotkey, action); }
    const std::map<Hotkey, KeyAction>& entries() const { return bindings_; }

private:
    std::map<Hotkey, KeyAction> bindings_;
};

// The 17 built-in bindings: Shift+W/D/S/A turn, W/D/S/A and the arrows
// walk straight, Q/E/Z/C walk diagonally, Enter opens the chat input.
Keybinds default_keybinds();

// The hotkey of `key` with the modifiers held in `keys`; none for a key
// without a name.
std::optional<Hotkey> hotkey_from_input(KeyCode key, const Keys& keys);

// Triggers the action's event: MovePlayer, ChangePlayerDirection,
// EnterChatMode or ActionSlotActivated.
void dispatch_key_action(const KeyAction& action, engine::Commands& commands);

// The set of read_player_input; the interval is updated before it.
struct ReadPlayerInput {
    static constexpr std::string_view name = "ReadPlayerInput";
};

struct KeyRepeatState {
    engine::Timer timer;
    // The last non-modifier key that went down, while it is held.
    std::optional<KeyCode> key;
};

// A repeating timer of the settings' interval (at least 1 ms), no key.
KeyRepeatState fresh_repeat_state(const game_ui::settings::Settings& settings);

// One frame of key repetition: the key whose action is due this frame, if
// any. While `blocked` (typing, a dialog) the held key is forgotten.
std::optional<KeyCode> key_due(KeyRepeatState& repeat, const Keys& keys, engine::Seconds delta, bool blocked);

// Start-up and on leaving the game: a fresh KeyRepeatState.
void init_repeat_state(engine::Res<game_ui::settings::Settings> settings, engine::Commands commands);
// When the settings changed: the new interval, keeping the held key and the
// time already elapsed.
void apply_key_repeat(engine::Res<game_ui::settings::Settings> settings, engine::ResMut<KeyRepeatState> repeat);

// Pre-update, in game: dispatches the due key's action unless the player is
// typing (chat mode or a focused text field) or a modal dialog is open.
void read_player_input(engine::Res<Keys> keys, engine::Res<Keybinds> binds, engine::Res<engine::Time> time,
                       engine::ResMut<KeyRepeatState> repeat, engine::OptRes<engine::ui::InputFocus> focus,
                       engine::OptRes<game_ui::chat::state::ChatMode> chat,
                       engine::Query<engine::Entity, engine::With<game_ui::modal::ModalDialogRoot>> modals,
                       engine::Commands commands);

// Pre-update, in game: Escape leaves targeting, or else drops the combat
// target; dialogs and context menus handle their own Escape.
void cancel_targeting_on_escape(
    engine::Res<Keys> keys, engine::ResMut<interaction::mode::InteractionMode> mode,
    engine::ResMut<target::CombatTarget> combat, engine::Res<map::storage::Map> map,
    engine::Query<engine::Entity, engine::With<game_ui::modal::ModalDialogRoot>> modals,
    engine::Query<engine::Entity, engine::With<game_ui::context_menu::ContextMenuRoot>> menus,
    engine::Query<engine::Entity, engine::With<target::TargetSquare>> squares, engine::Commands commands);

}  // namespace player::keyboard
