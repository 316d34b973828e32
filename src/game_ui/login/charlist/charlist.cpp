/*
 * Shows the account's characters as selectable rows and turns a choice into a request for a game
 * token. Row clicks and arrow keys both write the selection held in CharacterListDialog on the
 * dialog's root, and update_row_highlight repaints the rows from it. A double click and the "Ok"
 * button both trigger ConfirmCharacter, so on_confirm_character is the one place that reads the
 * selection and leaves for the next phase. A row's index must keep matching its position in
 * CharacterList.
 */
#include "src/game_ui/login/charlist/charlist.hpp"

#include "engine/text/components.hpp"
#include "engine/ui/text.hpp"
#include "src/shared/core/session.hpp"
#include "src/shared/game_ui/login_states.hpp"
#include "src/shared/game_ui/style.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace game_ui::login::charlist {

namespace {

using engine::render::Color;
using engine::ui::Val;

// The row's click observer: `root` is the dialog, `row` this row's index.
auto row_click(engine::Entity root, std::size_t row) {
    // Both values are captured by copy because the observer runs long after spawn_character_rows
    // has returned.
    return [root, row](engine::Trigger<engine::ui::Pointer<engine::ui::Click>> click, engine::Res<engine::Time> time,
                       engine::Query<engine::Mut<CharacterListDialog>> dialogs, engine::Commands commands) {
        if (click->event.button != engine::input::MouseButton::Left) return;
        auto dialog = dialogs.get(root);
        // A click whose dialog no longer exists is dropped.
        if (!dialog) return;
        // The selection is written before ConfirmCharacter is triggered, so on_confirm_character
        // finds the row that was clicked.
        if (register_click(dialog->edit(), row, static_cast<float>(time->elapsed_secs())))
            commands.trigger(ConfirmCharacter{});
    };
}

}  // namespace

bool register_click(CharacterListDialog& dialog, std::size_t row, float time) {
    dialog.selected = row;
    // The comparison is strict and needs the same row: clicks on row 2 at 10.0 s and 10.3 s
    // confirm, at 10.0 s and 10.5 s they only select.
    if (dialog.last_click && dialog.last_click->row == row && time - dialog.last_click->time < kDoubleClickSeconds) {
        // Without this reset a quick third click would pair with the second and confirm again; now
        // it starts a new pair.
        dialog.last_click.reset();
        return true;
    }
    // A late click or one on another row becomes the new first click, so quick clicks on rows 1,
    // 2, 2 confirm row 2.
    dialog.last_click = CharacterListDialog::Click{row, time};
    return false;
}

std::size_t step_selection(std::size_t selected, int delta, std::size_t count) {
    // Must come first: with no rows the upper bound below would be -1, under the lower bound,
    // which std::clamp does not allow.
    if (count == 0) return 0;
    const auto last = static_cast<std::int32_t>(count - 1);
    // The sum is signed so that moving up from row 0 gives -1 and clamps to 0 instead of wrapping
    // to a huge index. With 3 rows, moving down from row 2 gives 3 and clamps back to 2.
    return static_cast<std::size_t>(std::clamp(static_cast<std::int32_t>(selected) + delta, std::int32_t{0}, last));
}

std::string row_text(const network::login::CharacterSummary& character) {
    return character.name + " (" + std::to_string(character.level) + ") \u2014 " + character.vocation;
}

engine::Entity spawn_character_rows(engine::Commands& commands, const assets::GameUiAssets& assets,
                                    const network::login::CharacterList& characters, engine::Entity root) {
    engine::ui::Node well_node;
    well_node.width = Val::percent(100);
    well_node.padding = engine::ui::Sides::all(Val::px(2));
    well_node.border = engine::ui::Sides::all(Val::px(1));
    well_node.flex_direction = engine::ui::FlexDirection::Column;
    const auto well =
        commands.spawn(well_node, style::sunken_bevel(), engine::ui::BackgroundColor{style::kWellBackground}).id();
    std::vector<engine::Entity> rows;
    for (std::size_t i = 0; i < characters.characters.size(); ++i) {
        engine::ui::Node row_node;
        row_node.width = Val::percent(100);
        row_node.padding = engine::ui::Sides::axes(Val::px(4), Val::px(2));
        auto text = style::interface_text(row_text(characters.characters[i]), assets.font_bold, style::kFontSize,
                                          style::kTitleWeight, style::kTextGrey);
        const auto label = commands.spawn(engine::ui::UiText{}, std::move(text)).id();
        // The transparent background has to be there from the start, as update_row_highlight finds
        // only rows that carry a BackgroundColor.
        auto row = commands.spawn(CharacterRow{i}, row_node, engine::ui::BackgroundColor{Color::transparent()});
        row.add_child(label).observe(row_click(root, i));
        rows.push_back(row.id());
    }
    // Rows are attached in list order, so what is seen matches the indices they carry.
    for (const auto row : rows) commands.entity(well).add_child(row);
    return well;
}

void spawn_character_list(engine::Commands commands, engine::Res<assets::GameUiAssets> assets,
                          engine::ResMut<modal::ModalOrder> order,
                          engine::Res<network::login::CharacterList> characters) {
    commands.remove_resource<PendingLoginPhase>();
    const std::vector<modal::DialogButton> buttons = {{modal::DialogButtonId::ok(), "Ok"},
                                                      {modal::DialogButtonId::cancel(), "Cancel"}};
    const auto dialog =
        modal::ModalDialog{"Select Character", buttons, Val::px(300)}.spawn(commands, *assets, order.edit());
    commands.entity(dialog.root).insert(CharacterListDialog{});
    commands.entity(dialog.content).add_child(spawn_character_rows(commands, *assets, *characters, dialog.root));
}

void on_charlist_dialog_button(engine::Trigger<modal::DialogButtonPressed> event,
                               engine::Query<engine::Entity, engine::With<CharacterListDialog>> dialogs,
                               engine::Commands commands) {
    // Presses in dialogs without CharacterListDialog on their root are ignored here.
    if (!dialogs.contains(event->dialog)) return;
    if (event->button == modal::DialogButtonId::ok()) {
        commands.trigger(ConfirmCharacter{});
    } else if (event->button == modal::DialogButtonId::cancel()) {
        commands.set_state(LoginPhase::EnterGame);
    }
}

void despawn_character_list(engine::Commands commands,
                            engine::Query<engine::Entity, engine::With<CharacterListDialog>> dialogs) {
    for (const auto dialog : dialogs) commands.despawn(dialog);
}

void keyboard_navigation(engine::Res<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                         engine::Single<engine::Mut<CharacterListDialog>> dialog,
                         engine::Res<network::login::CharacterList> characters) {
    using engine::input::KeyCode;
    // If both keys go down in the same frame, Up wins.
    const int delta = keys->just_pressed(KeyCode::Up) ? -1 : keys->just_pressed(KeyCode::Down) ? 1 : 0;
    if (delta == 0) return;
    auto& current = *dialog;
    const std::size_t next = step_selection(current->selected, delta, characters->characters.size());
    // Editing only on a real move keeps the dialog from counting as changed when, say, Up is
    // pressed on the first row.
    if (next != current->selected) current.edit().selected = next;
}

void update_row_highlight(
    engine::Query<const CharacterListDialog&, engine::Changed<CharacterListDialog>> changed,
    engine::Query<const CharacterRow&, engine::Mut<engine::ui::BackgroundColor>> rows) {
    for (const auto& dialog : changed) {
        for (auto [row, background] : rows)
            background.edit().color = row.index == dialog.selected ? style::kSelectedRow : Color::transparent();
    }
}

void on_confirm_character(engine::Trigger<ConfirmCharacter>, engine::Res<network::login::CharacterList> characters,
                          engine::Single<const CharacterListDialog&> dialog, engine::Commands commands) {
    const std::size_t selected = dialog->selected;
    // An empty list leaves the selection at 0, and 0 >= 0 returns here before anything is indexed.
    if (selected >= characters->characters.size()) return;
    const std::uint32_t id = characters->characters[selected].id;
    commands.insert_resource(core::session::ActiveCharacter{id});
    commands.trigger(network::login::GenerateLoginToken{id});
    commands.set_state(LoginPhase::EnteringGame);
}

}  // namespace game_ui::login::charlist
