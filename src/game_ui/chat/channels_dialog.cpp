/*
 * Fills a modal dialog with a list of channels and a name field, and turns the user's choice into
 * an event. There are two ways to a result: a click on a row is handled by an observer on that
 * row, while Ok and Cancel arrive through the modal's general button event. The ChannelsDialog
 * marker on the root connects the parts, since it blocks a second dialog and lets the button
 * handler recognise its own. Both ways end by despawning the root.
 */
#include "src/game_ui/chat/channels_dialog.hpp"

#include "src/game_ui/chat/trim.hpp"
#include "src/shared/game_ui/style.hpp"
#include "src/network/messages/client_message.hpp"
#include "src/shared/network/send_message.hpp"

#include "engine/ui/pointer.hpp"
#include "engine/ui/text.hpp"

namespace game_ui::chat::channels_dialog {

using engine::render::Color;
using engine::ui::Node;
using engine::ui::Sides;
using engine::ui::Val;

namespace {

const Color kFieldBackground = Color::srgb(0.198f, 0.202f, 0.206f);
const Color kTypedText = Color::srgb(0.95f, 0.95f, 0.95f);

engine::text::Text label_text(std::string text, const assets::GameUiAssets& assets) {
    return style::interface_text(std::move(text), assets.font_bold, style::kFontSize, style::kTitleWeight,
                                 style::kTextGrey);
}

// The returned row has no parent yet; the caller adds it to the list. Its observer outlives this
// call, so it captures the channel and the dialog entity by value: a reference into ChatState
// could dangle once the state changes.
Entity spawn_channel_row(engine::Commands& commands, const events::OpenChannel& channel, Entity dialog,
                         const assets::GameUiAssets& assets) {
    Node row;
    row.width = Val::percent(100);
    row.padding = {Val::px(4), Val::px(4), Val::px(2), Val::px(2)};
    auto row_e = commands.spawn(row, engine::ui::BackgroundColor{Color::transparent()});
    row_e.with_children(
        [&](engine::ChildSpawner& r) { r.spawn(engine::ui::UiText{}, label_text(channel.name, assets)); });
    row_e.observe([channel, dialog](engine::Trigger<engine::ui::Pointer<engine::ui::Click>> click, engine::Commands c) {
        // Other mouse buttons neither open the channel nor close the dialog.
        if (click->event.button != engine::input::MouseButton::Left) return;
        // Both calls go through the command queue, so the row is not destroyed while its own
        // observer still runs. The captured value already is the event and needs no conversion.
        c.trigger(channel);
        c.despawn(dialog);
    });
    return row_e.id();
}

}  // namespace

void on_open_channels_dialog(engine::Trigger<events::OpenChannelsDialog>, engine::Commands commands,
                             engine::Res<assets::GameUiAssets> assets, engine::ResMut<modal::ModalOrder> order,
                             engine::Res<state::ChatState> state,
                             engine::Query<Entity, engine::With<ChannelsDialog>> open_dialogs) {
    // While a dialog is up, another request changes nothing, so a half-typed name is kept.
    if (!open_dialogs.is_empty()) return;
    const modal::SpawnedModal dialog =
        modal::ModalDialog{.title = "Channels",
                           .buttons = {{modal::DialogButtonId::ok(), "Ok"},
                                       {modal::DialogButtonId::cancel(), "Cancel"}},
                           .width = Val::px(300)}
            .spawn(commands, *assets, order.edit());
    // Without this marker the check above would not see the dialog, and on_channels_dialog_button
    // would ignore its buttons.
    commands.entity(dialog.root).insert(ChannelsDialog{});

    Node list;
    list.width = Val::percent(100);
    list.flex_direction = engine::ui::FlexDirection::Column;
    list.padding = Sides::all(Val::px(2));
    list.border = Sides::all(Val::px(1));
    const Entity list_e =
        commands.spawn(list, style::sunken_bevel(), engine::ui::BackgroundColor{kFieldBackground}).id();
    // The filter runs once, at opening, and keeps the server's order: with A, B and C offered and
    // B open, the rows are A and C. If all are open the list is empty but its frame is still
    // shown.
    for (const events::OpenChannel& offered : state->server_channels) {
        if (state->is_open(offered.key)) continue;
        commands.entity(list_e).add_child(spawn_channel_row(commands, offered, dialog.root, *assets));
    }

    Node label;
    label.margin.top = Val::px(6);
    const Entity label_e = commands.spawn(label, engine::ui::UiText{}, label_text("Private channel:", *assets)).id();

    // Two nodes: the outer one draws the bevel and background and keeps 3 pixels of padding, the
    // inner one takes the typing and fills what is left.
    Node frame;
    frame.width = Val::percent(100);
    frame.height = Val::px(24);
    frame.padding = Sides::all(Val::px(3));
    frame.border = Sides::all(Val::px(1));
    Node field;
    field.width = Val::percent(100);
    field.height = Val::percent(100);
    engine::ui::TextInputField name;
    name.max_chars = kMaxNameChars;
    engine::ui::TextInputStyle look;
    look.text_color = kTypedText;
    look.caret_color = kTypedText;
    auto frame_e = commands.spawn(frame, style::sunken_bevel(), engine::ui::BackgroundColor{kFieldBackground});
    frame_e.with_children([&](engine::ChildSpawner& f) {
        f.spawn(PrivateNameField{}, field, std::move(name), look, engine::ui::UiText{},
                style::interface_text("", assets->font_bold, style::kFontSize, style::kTitleWeight, kTypedText));
    });

    // The order of these calls is the order of the content's children: list, caption, name field.
    commands.entity(dialog.content).add_child(list_e).add_child(label_e).add_child(frame_e.id());
}

void on_channels_dialog_button(engine::Trigger<modal::DialogButtonPressed> event, engine::Commands commands,
                               engine::Query<Entity, engine::With<ChannelsDialog>> dialogs,
                               engine::Query<const engine::ui::TextInputField&, engine::With<PrivateNameField>> names) {
    // The event is raised for other modals too. This check must come first, or a button in an
    // unrelated dialog would reach the despawn below.
    if (!dialogs.get(event->dialog)) return;
    if (event->button == modal::DialogButtonId::ok()) {
        // single() gives null unless exactly one name field exists; then nothing is sent, but the
        // dialog still closes.
        if (const engine::ui::TextInputField* field = names.single()) {
            // "  abc " becomes "abc", and a field of blanks becomes empty and sends nothing.
            // `name` is only a view, so the message gets its own copy of the text.
            const std::string_view name = trim_white_space(field->text);
            if (!name.empty())
                commands.trigger(::network::systems::SendMessage{::network::messages::OpenPmChat{std::string(name)}});
        }
    }
    commands.despawn(event->dialog);
}

}  // namespace game_ui::chat::channels_dialog
