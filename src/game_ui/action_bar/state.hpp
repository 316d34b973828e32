#pragma once
// What the action bar holds: per slot number, a spell to cast or an item to
// use, each with an optional aim. A slot's hotkey is not kept here; it lives
// in the key bindings, so a slot may have a key without an action and the
// other way round.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <variant>

namespace game_ui::action_bar {

// Where a used action goes: the player's own creature, the combat target, or
// a thing picked with the crosshair after use. Absent for actions used
// without a target.
enum class Aim : std::uint8_t { Yourself, Target, Crosshair };

struct SpellAction {
    std::uint16_t id = 0;
    std::optional<Aim> aim;
    friend bool operator==(const SpellAction&, const SpellAction&) = default;
};

struct ItemAction {
    std::uint16_t item_id = 0;
    std::optional<Aim> aim;
    friend bool operator==(const ItemAction&, const ItemAction&) = default;
};

using SlotAction = std::variant<SpellAction, ItemAction>;

struct ActionBar {
    // Slots without an action have no entry; iterated in ascending order.
    std::map<std::uint16_t, SlotAction> slots;
    // Set once the slots were compared with a received spell list; false
    // whenever the resource is inserted.
    bool spells_pruned = false;
};

}  // namespace game_ui::action_bar
