/*
 * Turns key presses into game actions, repeating them while a key is held, and lets Escape leave
 * targeting or drop the combat target. In read_player_input, key_due decides whether a key acts in
 * this frame, hotkey_from_input adds the modifiers, Keybinds finds the action and
 * dispatch_key_action raises its event. KeyRepeatState carries the held key and timer between
 * frames, so init_repeat_state must insert it before the input and settings functions use it.
 * cancel_targeting_on_escape reads the keys by itself, outside this path.
 */
#include "src/player/keyboard.hpp"

#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/shared/game_ui/chat_mode.hpp"
#include "src/shared/game_ui/context_menu.hpp"
#include "src/shared/game_ui/modal.hpp"
#include "src/player/interaction/intent.hpp"
#include "src/player/movement.hpp"

#include "engine/ui/text_input.hpp"

#include <algorithm>
#include <array>
#include <chrono>

namespace player::keyboard {

namespace {

using network::messages::Direction;
using network::messages::WalkDirection;

// Lets key_due pass over these keys, so pressing Shift while W is held does not take over the
// repeat.
bool is_modifier(KeyCode key) {
    switch (key) {
        case KeyCode::ControlLeft:
        case KeyCode::ControlRight:
        case KeyCode::ShiftLeft:
        case KeyCode::ShiftRight:
        case KeyCode::AltLeft:
        case KeyCode::AltRight: return true;
        default: return false;
    }
}

// Shared by fresh_repeat_state and apply_key_repeat, so the first timer and every later change
// keep the same floor.
engine::Seconds repeat_interval(const game_ui::settings::Settings& settings) {
    // A zero interval would repeat every frame; one millisecond is the floor.
    return std::chrono::milliseconds(std::max<std::uint16_t>(settings.key_repeat_ms, 1));
}

}  // namespace

std::optional<KeyAction> Keybinds::action_for(const Hotkey& hotkey) const {
    const auto it = bindings_.find(hotkey);
    if (it == bindings_.end()) return std::nullopt;
    return it->second;
}

bool Keybinds::bind_action_slot(std::uint16_t slot, const Hotkey& hotkey) {
    const std::optional<KeyAction> current = action_for(hotkey);
    // Keys bound to walking, turning or chat cannot be taken for a slot. The test comes before the
    // removal below, so a refused call leaves the slot with its old key.
    if (current && !std::holds_alternative<ActionSlot>(*current)) return false;
    // Keeps a slot on one key at most. Moving slot 3 from F1 to F2 frees F1, and if F2 held slot
    // 5, the assignment below leaves slot 5 without that key.
    remove_action_slots(slot);
    bindings_.insert_or_assign(hotkey, ActionSlot{slot});
    return true;
}

// Without a slot number it removes all action slot bindings. Other kinds of action stay bound in
// both cases.
void Keybinds::remove_action_slots(std::optional<std::uint16_t> slot) {
    std::erase_if(bindings_, [&](const auto& entry) {
        const auto* bound = std::get_if<ActionSlot>(&entry.second);
        return bound && (!slot || bound->slot == *slot);
    });
}

Keybinds default_keybinds() {
    Keybinds binds;
    // The flags follow the key in the order control, shift, alt, as hotkey_from_input fills them,
    // so the middle one is Shift.
    const auto shifted = [](KeyCode k) { return Hotkey{k, false, true, false}; };
    const auto plain = [](KeyCode k) { return Hotkey{k}; };
    binds.bind(shifted(KeyCode::W), Turn{Direction::North});
    binds.bind(shifted(KeyCode::D), Turn{Direction::East});
    binds.bind(shifted(KeyCode::S), Turn{Direction::South});
    binds.bind(shifted(KeyCode::A), Turn{Direction::West});
    binds.bind(plain(KeyCode::W), Walk{WalkDirection::North});
    binds.bind(plain(KeyCode::Up), Walk{WalkDirection::North});
    binds.bind(plain(KeyCode::D), Walk{WalkDirection::East});
    binds.bind(plain(KeyCode::Right), Walk{WalkDirection::East});
    binds.bind(plain(KeyCode::S), Walk{WalkDirection::South});
    binds.bind(plain(KeyCode::Down), Walk{WalkDirection::South});
    binds.bind(plain(KeyCode::A), Walk{WalkDirection::West});
    binds.bind(plain(KeyCode::Left), Walk{WalkDirection::West});
    binds.bind(plain(KeyCode::Q), Walk{WalkDirection::NorthWest});
    binds.bind(plain(KeyCode::E), Walk{WalkDirection::NorthEast});
    binds.bind(plain(KeyCode::Z), Walk{WalkDirection::SouthWest});
    binds.bind(plain(KeyCode::C), Walk{WalkDirection::SouthEast});
    binds.bind(plain(KeyCode::Enter), Chat{});
    return binds;
}

// A key without a name gives no hotkey. The modifiers are read when the key acts, not when it went
// down: with the default bindings, pressing Shift while W is held turns the next repeat from a
// walk into a turn north.
std::optional<Hotkey> hotkey_from_input(KeyCode key, const Keys& keys) {
    if (!key_name(key)) return std::nullopt;
    return Hotkey{key, keys.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight}),
                  keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight}),
                  keys.any_pressed({KeyCode::AltLeft, KeyCode::AltRight})};
}

void dispatch_key_action(const KeyAction& action, engine::Commands& commands) {
    struct Visit {
        engine::Commands& commands;
        void operator()(const Walk& w) const { commands.trigger(movement::MovePlayer{w.direction}); }
        void operator()(const Turn& t) const { commands.trigger(movement::ChangePlayerDirection{t.facing}); }
        void operator()(const Chat&) const { commands.trigger(game_ui::chat::events::EnterChatMode{}); }
        void operator()(const ActionSlot& s) const {
            commands.trigger(game_ui::action_bar::ActionSlotActivated{s.slot});
        }
    };
    std::visit(Visit{commands}, action);
}

KeyRepeatState fresh_repeat_state(const game_ui::settings::Settings& settings) {
    return KeyRepeatState{engine::Timer(repeat_interval(settings), engine::TimerMode::Repeating), std::nullopt};
}

// Returns the key that acts in this frame, at most one. A newly pressed key acts at once, then
// again after each full interval while it stays down; there is no longer first delay.
std::optional<KeyCode> key_due(KeyRepeatState& repeat, const Keys& keys, engine::Seconds delta, bool blocked) {
    if (blocked) {
        // Forgetting the key means that one held while a dialog closes does not start acting
        // again; it has to be pressed anew.
        repeat.key.reset();
        repeat.timer.reset();
        return std::nullopt;
    }
    repeat.timer.tick(delta);
    const auto& down = keys.get_just_pressed();
    // When several keys go down in one frame, the first that is no modifier wins.
    const auto fresh = std::find_if(down.begin(), down.end(), [](KeyCode k) { return !is_modifier(k); });
    // An empty repeat key differs from every key, so the first press passes. A different key
    // replaces the held one and restarts the interval.
    if (fresh != down.end() && *fresh != repeat.key) {
        repeat.key = *fresh;
        repeat.timer.reset();
        return *fresh;
    }
    if (!repeat.key) return std::nullopt;
    // Only the newest key is tracked: hold W, press D and release D, and nothing repeats until
    // another press, even with W still down.
    if (!keys.pressed(*repeat.key)) {
        repeat.key.reset();
        repeat.timer.reset();
        return std::nullopt;
    }
    // A long frame does not catch up: with an interval of 100 ms, a frame of 250 ms can finish the
    // timer twice but yields the key once.
    if (repeat.timer.times_finished_this_tick() > 0) return repeat.key;
    return std::nullopt;
}

void init_repeat_state(engine::Res<game_ui::settings::Settings> settings, engine::Commands commands) {
    commands.insert_resource(fresh_repeat_state(*settings));
}

void apply_key_repeat(engine::Res<game_ui::settings::Settings> settings, engine::ResMut<KeyRepeatState> repeat) {
    // Changes the interval alone; the held key is kept, so a repeat under way goes on with the new
    // setting.
    repeat.edit().timer.set_duration(repeat_interval(*settings));
}

void read_player_input(engine::Res<Keys> keys, engine::Res<Keybinds> binds, engine::Res<engine::Time> time,
                       engine::ResMut<KeyRepeatState> repeat, engine::OptRes<engine::ui::InputFocus> focus,
                       engine::OptRes<game_ui::chat::state::ChatMode> chat,
                       engine::Query<engine::Entity, engine::With<game_ui::modal::ModalDialogRoot>> modals,
                       engine::Commands commands) {
    const bool typing = (chat && chat->typing) || (focus && focus->is_set());
    const bool dialog_open = modals.begin() != modals.end();
    // Called even while typing or with a dialog open, because that call is what makes key_due
    // forget the held key.
    const std::optional<KeyCode> due = key_due(repeat.edit(), *keys, time->delta, typing || dialog_open);
    if (!due) return;
    const std::optional<Hotkey> hotkey = hotkey_from_input(*due, *keys);
    if (!hotkey) return;
    if (const std::optional<KeyAction> action = binds->action_for(*hotkey)) dispatch_key_action(*action, commands);
}

void cancel_targeting_on_escape(
    engine::Res<Keys> keys, engine::ResMut<interaction::mode::InteractionMode> mode,
    engine::ResMut<target::CombatTarget> combat, engine::Res<map::storage::Map> map,
    engine::Query<engine::Entity, engine::With<game_ui::modal::ModalDialogRoot>> modals,
    engine::Query<engine::Entity, engine::With<game_ui::context_menu::ContextMenuRoot>> menus,
    engine::Query<engine::Entity, engine::With<target::TargetSquare>> squares, engine::Commands commands) {
    if (!keys->just_pressed(KeyCode::Escape)) return;
    // With a dialog or context menu open the press is left alone, so one Escape does not also end
    // targeting or the attack behind it.
    if (modals.begin() != modals.end() || menus.begin() != menus.end()) return;
    if (mode->targeting()) {
        // One press undoes one thing: targeting ends first, and the combat target is dropped only
        // by a press made outside targeting.
        mode.edit().state = interaction::mode::Idle{};
        return;
    }
    if (combat->target) target::change_target(combat.edit(), std::nullopt, *map, squares, commands);
}

}  // namespace player::keyboard
