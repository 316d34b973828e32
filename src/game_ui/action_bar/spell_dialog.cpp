/*
 * Lets the player pick a known spell for one action slot. Opening spawns a modal whose root
 * carries AssignSpellDialog, the state that the other functions share. A click on a row writes the
 * selection there, and the highlight system recolours the rows when that state changes. A double
 * click sends the same DialogButtonPressed event as the Ok button, so both ways of confirming end
 * in on_assign_spell_button. That function looks the spell up again in the spell book, then either
 * stores it in the bar or hands it to the target dialog.
 */
#include "src/game_ui/action_bar/spell_dialog.hpp"

#include "src/shared/game_ui/style.hpp"

#include "engine/time/time.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace game_ui::action_bar::spell_dialog {

using engine::Entity;
using engine::render::Color;
using engine::ui::Node;
using engine::ui::Val;

namespace {

engine::text::Text text(std::string value, const assets::GameUiAssets& ui, float size, Color color) {
    return style::interface_text(std::move(value), ui.font_bold, size, style::kTitleWeight, color);
}

// Moves the list by the wheel's distance, held between the top and the last full view of the
// content.
void on_list_wheel(engine::Trigger<engine::ui::Pointer<engine::ui::Scroll>> wheel,
                   engine::Query<engine::Mut<engine::ui::ScrollPosition>, const engine::ui::ComputedNode&> lists) {
    // Stops the event here, so that the same turn of the wheel does not also scroll something
    // around the list.
    wheel.propagate(false);
    auto list = lists.get(wheel.target());  // the list, wherever the wheel turned over it
    if (!list) return;
    auto& [scroll, computed] = *list;
    const float dy = wheel->event.pixels(kRowHeight).y;  // a row per line
    // The sizes are scaled to the unit of the scroll offset. At a scale factor of 2, content 720
    // high in a list 440 high gives (720 - 440) * 0.5 = 140. Content shorter than the list would
    // give a negative range, which max turns into 0, since clamp needs its upper bound to be no
    // less than its lower.
    const float range =
        std::max(0.0f, (computed.content_size.y - computed.size.y) * computed.inverse_scale_factor);
    // With a range of 140 and an offset of 120, a dy of -36 asks for 156 and gets 140.
    const float next = std::clamp(scroll->offset.y - dy, 0.0f, range);
    // Writes only on a real move, so turning the wheel at either end does not mark the position as
    // changed.
    if (next != scroll->offset.y) scroll.edit().offset.y = next;
}

// Builds one row and its click handler. The icon and the texts ignore the pointer, so a click on
// them counts for the row.
Entity spawn_spell_row(engine::Commands& commands, const network::messages::SpellInfo& spell, Entity dialog,
                       const assets::GameUiAssets& ui, const ActionBarAssets& icons) {
    Node icon_box;
    icon_box.width = Val::px(kIconSize);
    icon_box.height = Val::px(kIconSize);
    icon_box.flex_shrink = 0;
    auto icon = commands.spawn(icon_box, engine::ui::Pickable::ignore());
    // A spell without an icon keeps the empty box, so its texts still line up with those of the
    // other rows.
    if (auto image = spell_icon(spell.icon, icons)) icon.insert(std::move(*image));

    Node column;
    column.flex_direction = engine::ui::FlexDirection::Column;
    column.justify_content = engine::ui::JustifyContent::Center;
    const Entity texts =
        commands.spawn(column, engine::ui::Pickable::ignore())
            .with_children([&](engine::ChildSpawner& c) {
                c.spawn(engine::ui::UiText{}, text(spell.name, ui, 11, Color::white()), engine::ui::Pickable::ignore());
                c.spawn(engine::ui::UiText{},
                        text(fmt::format("{} \u00B7 level {}", spell.words, spell.level), ui, 10, style::kTextGrey),
                        engine::ui::Pickable::ignore());
            })
            .id();

    Node row;
    row.height = Val::px(kRowHeight);
    row.padding = {Val::px(4), Val::px(4), Val::px(2), Val::px(2)};
    row.column_gap = Val::px(6);
    row.align_items = engine::ui::AlignItems::Center;
    // Keeps rows at full height so that the list overflows and scrolls: seven rows need 7 * 36 =
    // 252, more than the list's 220, and would otherwise be squeezed to fit.
    row.flex_shrink = 0;
    // Copied out because the click handler outlives this call and must not hold a reference into
    // the spell book's list.
    const std::uint16_t id = spell.id.value;
    return commands.spawn(SpellRow{id}, row, engine::ui::BackgroundColor{Color::transparent()})
        .add_child(icon.id())
        .add_child(texts)
        .observe([dialog, id](engine::Trigger<engine::ui::Pointer<engine::ui::Click>> click,
                              engine::Res<engine::RealTime> clock, engine::Query<engine::Mut<AssignSpellDialog>> dialogs,
                              engine::Commands c) {
            if (click->event.button != engine::input::MouseButton::Left) return;
            // The dialog may be gone by the time the click is handled; the click is then dropped.
            auto state = dialogs.get(dialog);
            if (!state) return;
            // Calling edit() marks the dialog as changed, which is what makes
            // update_spell_row_highlight run over the rows.
            if (click_confirms(state->edit(), id, clock->elapsed.count()))
                c.trigger(modal::DialogButtonPressed{modal::DialogButtonId::ok(), dialog});
        })
        .id();
}

// Finds a spell by id; null when there is no book, no list yet, or no such spell. The result
// points into the book's list, so use it at once and do not store it.
const network::messages::SpellInfo* known(const core::spells::SpellBook* book, std::uint16_t id) {
    if (!book || !book->spells) return nullptr;
    const auto& list = *book->spells;
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.id.value == id; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

// Slot 0 reads "Action Button 1"; the sum is taken in 32 bits, so slot 65535 reads 65536.
std::string dialog_title(std::uint16_t slot) {
    return fmt::format("Assign Spell to Action Button {}", std::uint32_t{slot} + 1);
}

// Selects the spell on each click, whether or not it confirms. A click on spell 5 at 10.0 s is
// remembered and returns false; another at 10.3 s returns true, as 0.3 is below 0.4. Clicks on 5,
// 7 and 5 do not confirm, because the click on 7 replaced the remembered one.
bool click_confirms(AssignSpellDialog& dialog, std::uint16_t spell, double now) {
    dialog.selected = spell;
    if (dialog.last_click && dialog.last_click->first == spell && now - dialog.last_click->second < kDoubleClickSeconds) {
        // Forgets the pair, so a quick third click starts a new one instead of confirming again.
        dialog.last_click.reset();
        return true;
    }
    dialog.last_click = std::pair{spell, now};
    return false;
}

void on_open_assign_spell_dialog(engine::Trigger<OpenAssignSpellDialog> event, engine::Commands commands,
                                 engine::Res<assets::GameUiAssets> ui, engine::ResMut<modal::ModalOrder> order,
                                 engine::OptRes<core::spells::SpellBook> book, engine::Res<ActionBarAssets> icons,
                                 engine::Query<engine::Entity, engine::With<AssignSpellDialog>> open) {
    // One dialog at a time: a request that comes while one is open is dropped, even if it names
    // another slot.
    if (!open.is_empty()) return;
    const modal::SpawnedModal dialog =
        modal::ModalDialog{.title = dialog_title(event->slot),
                           .buttons = {{modal::DialogButtonId::ok(), "Ok"}, {modal::DialogButtonId::cancel(), "Cancel"}},
                           .width = Val::px(300)}
            .spawn(commands, *ui, order.edit());
    // Starts with no remembered click and no selection, so Ok does nothing until a row has been
    // clicked.
    commands.entity(dialog.root).insert(AssignSpellDialog{std::nullopt, std::nullopt, event->slot});

    // Without rows nothing can be selected, so Ok leaves this dialog open and Cancel closes it.
    if (!book || !book->spells || book->spells->empty()) {
        commands.entity(dialog.content)
            .add_child(commands.spawn(engine::ui::UiText{}, text("No spells available.", *ui, 11, style::kTextGrey)).id());
        return;
    }
    Node list;
    list.width = Val::percent(100);
    list.max_height = Val::px(kListMaxHeight);
    list.flex_direction = engine::ui::FlexDirection::Column;
    list.overflow = {engine::ui::OverflowAxis::Visible, engine::ui::OverflowAxis::Scroll};
    list.border = engine::ui::Sides::all(Val::px(1));
    auto list_e = commands.spawn(SpellList{}, list, style::sunken_bevel(),
                                 engine::ui::BackgroundColor{style::kFieldBackground}, engine::ui::ScrollPosition{});
    list_e.observe(&on_list_wheel);
    for (const auto& spell : *book->spells) list_e.add_child(spawn_spell_row(commands, spell, dialog.root, *ui, *icons));
    commands.entity(dialog.content).add_child(list_e.id());
}

void on_assign_spell_button(engine::Trigger<modal::DialogButtonPressed> event, engine::Commands commands,
                            engine::OptRes<core::spells::SpellBook> book, engine::ResMut<ActionBar> bar,
                            engine::Query<const AssignSpellDialog&> dialogs) {
    // The event is shared by other dialogs; one without AssignSpellDialog on it is not handled
    // here.
    const AssignSpellDialog* dialog = dialogs.get(event->dialog);
    if (!dialog) return;
    if (event->button == modal::DialogButtonId::ok()) {
        // Looked up again because the spell book may have changed since the rows were built.
        const auto* spell = dialog->selected ? known(book.get(), *dialog->selected) : nullptr;
        if (!spell) return;  // nothing (still) known selected: the dialog stays
        // An aimable spell is not stored yet: the slot keeps its old action until the target
        // dialog is confirmed. Any other spell replaces the slot's action now, with no aim.
        if (spell->aimable)
            commands.trigger(OpenTargetDialog{spell->id, dialog->slot});
        else
            bar.edit().slots.insert_or_assign(dialog->slot, SpellAction{spell->id.value, std::nullopt});
    }
    commands.despawn(event->dialog);
}

void update_spell_row_highlight(engine::Query<const AssignSpellDialog&, engine::Changed<AssignSpellDialog>> dialogs,
                                engine::Query<const SpellRow&, engine::Mut<engine::ui::BackgroundColor>> rows) {
    const auto first = dialogs.begin();
    // No dialog changed since the last run, so the rows already have the right colours.
    if (!(first != dialogs.end())) return;
    const AssignSpellDialog& dialog = *first;
    for (auto [row, background] : rows) {
        // An empty selection equals no spell id, so before the first click all rows are
        // transparent.
        const Color want = dialog.selected == row.spell ? style::kSelectedRow : Color::transparent();
        if (background->color != want) background.edit().color = want;
    }
}

}  // namespace game_ui::action_bar::spell_dialog
