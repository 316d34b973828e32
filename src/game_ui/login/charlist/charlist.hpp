#pragma once
// "Select Character": the account's characters, one row each, in a modal
// dialog. A row is selected by a click, the arrow keys or by default (the
// first); the selection is confirmed by a second click on the same row
// within 0.4 s, by "Ok" or by Enter, which asks for a game token for it.
#include "engine/ecs/ecs.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/pointer.hpp"
#include "src/game_ui/assets/assets.hpp"
#include "src/game_ui/modal.hpp"
#include "src/network/login/login.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace game_ui::login::charlist {

// Two clicks on one row less than this many seconds apart confirm it.
inline constexpr float kDoubleClickSeconds = 0.4f;

// On the dialog's root.
struct CharacterListDialog {
    struct Click {
        std::size_t row = 0;
        float time = 0;  // the frame clock's elapsed seconds
        bool operator==(const Click&) const = default;
    };
    std::size_t selected = 0;
    // The last single click; empty when built and after a double click.
    std::optional<Click> last_click;
    bool operator==(const CharacterListDialog&) const = default;
};

// On each row: its index into CharacterList.
struct CharacterRow {
    std::size_t index = 0;
};

// Asks for the selected character to be confirmed.
struct ConfirmCharacter {};

// A primary click on `row` at `time`: selects it, and returns whether it
// completes a double click (which also forgets the click).
bool register_click(CharacterListDialog& dialog, std::size_t row, float time);

// The selection after moving by `delta` rows in a list of `count`, kept
// within the list.
std::size_t step_selection(std::size_t selected, int delta, std::size_t count);

// "Ann (12) — Knight".
std::string row_text(const network::login::CharacterSummary& character);

// Builds the well of rows for `characters` and returns it (no parent yet);
// each row's click goes to the dialog `root`.
engine::Entity spawn_character_rows(engine::Commands& commands, const assets::GameUiAssets& assets,
                                    const network::login::CharacterList& characters, engine::Entity root);

// On entering CharacterList: drops the phase a session's end carried in and
// builds the dialog, the first row selected.
void spawn_character_list(engine::Commands commands, engine::Res<assets::GameUiAssets> assets,
                          engine::ResMut<modal::ModalOrder> order,
                          engine::Res<network::login::CharacterList> characters);

// "Ok" (or Enter) confirms the selection, "Cancel" (or Escape) goes back to
// the login form.
void on_charlist_dialog_button(engine::Trigger<modal::DialogButtonPressed> event,
                               engine::Query<engine::Entity, engine::With<CharacterListDialog>> dialogs,
                               engine::Commands commands);

// On leaving CharacterList: the whole dialog goes.
void despawn_character_list(engine::Commands commands,
                            engine::Query<engine::Entity, engine::With<CharacterListDialog>> dialogs);

// Each frame in CharacterList: Arrow Up and Arrow Down move the selection.
void keyboard_navigation(engine::Res<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                         engine::Single<engine::Mut<CharacterListDialog>> dialog,
                         engine::Res<network::login::CharacterList> characters);

// Each frame in CharacterList, when the dialog changed: the selected row lit.
void update_row_highlight(
    engine::Query<const CharacterListDialog&, engine::Changed<CharacterListDialog>> changed,
    engine::Query<const CharacterRow&, engine::Mut<engine::ui::BackgroundColor>> rows);

// Stores the selected character as the active one, asks for its game token
// and moves on to EnteringGame. With an empty list, nothing.
void on_confirm_character(engine::Trigger<ConfirmCharacter> event,
                          engine::Res<network::login::CharacterList> characters,
                          engine::Single<const CharacterListDialog&> dialog, engine::Commands commands);

}  // namespace game_ui::login::charlist
