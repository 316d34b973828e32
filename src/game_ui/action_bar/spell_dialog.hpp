#pragma once
// The assign-spell dialog: the known spells, one row each (icon, name,
// words and level); a click selects, a second click on the same row within
// 0.4 s or Ok confirms. A spell that can be aimed goes on to the target
// dialog; any other is stored in the slot at once.
#include "src/core/spells/spell_book.hpp"
#include "src/game_ui/action_bar/bar.hpp"
#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/game_ui/action_bar/state.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/modal.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/ui/node.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace game_ui::action_bar::spell_dialog {

inline constexpr double kDoubleClickSeconds = 0.4;
inline constexpr float kRowHeight = 36;
inline constexpr float kListMaxHeight = 220;

// On the dialog's root.
struct AssignSpellDialog {
    // The last first click: its spell and the real-time clock in seconds.
    std::optional<std::pair<std::uint16_t, double>> last_click;
    std::optional<std::uint16_t> selected;
    std::uint16_t slot = 0;
};

// On each row: its spell.
struct SpellRow {
    std::uint16_t spell = 0;
};

// On the scrolling list.
struct SpellList {};

// The title for a slot (counted from 1 for the player).
std::string dialog_title(std::uint16_t slot);

// Whether a click at `now` on `spell` confirms (a second click on the same
// row strictly within the double-click time); records the click either way.
bool click_confirms(AssignSpellDialog& dialog, std::uint16_t spell, double now);

void on_open_assign_spell_dialog(engine::Trigger<OpenAssignSpellDialog> event, engine::Commands commands,
                                 engine::Res<assets::GameUiAssets> ui, engine::ResMut<modal::ModalOrder> order,
                                 engine::OptRes<core::spells::SpellBook> book, engine::Res<ActionBarAssets> icons,
                                 engine::Query<engine::Entity, engine::With<AssignSpellDialog>> open);

void on_assign_spell_button(engine::Trigger<modal::DialogButtonPressed> event, engine::Commands commands,
                            engine::OptRes<core::spells::SpellBook> book, engine::ResMut<ActionBar> bar,
                            engine::Query<const AssignSpellDialog&> dialogs);

void update_spell_row_highlight(
    engine::Query<const AssignSpellDialog&, engine::Changed<AssignSpellDialog>>
        dialogs,
    engine::Query<const SpellRow&, engine::Mut<engine::ui::BackgroundColor>> rows);

}  // namespace game_ui::action_bar::spell_dialog
