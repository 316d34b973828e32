/*
 * Carries a typed line from the text field to the server in two stages. The toolkit's submit
 * message becomes SubmitChatInput, and the observer of that event picks the addressee from the
 * active channel. Chat mode is the switch around this: the field's enabled flag and the focus
 * follow it, and both Enter and Escape end it by triggering ExitChatMode, not by touching the
 * field's state directly.
 */
#include "src/game_ui/chat/input.hpp"

#include "src/game_ui/chat/trim.hpp"
#include "src/network/messages/client_message.hpp"

namespace game_ui::chat::input {

namespace msg = ::network::messages;
using engine::Entity;

void on_chat_mode_changed(engine::Res<state::ChatMode> mode,
                          engine::Query<Entity, engine::Mut<engine::ui::TextInputField>, engine::With<ChatInputField>>
                              fields,
                          engine::ResMut<engine::ui::InputFocus> focus) {
    if (!mode.is_changed()) return;
    auto single = fields.single();
    if (!single) return;
    auto& [entity, field] = *single;
    const bool typing = mode->typing;
    // ChatMode can be written without its value changing; the comparison avoids marking the field
    // as changed for nothing.
    if (field->enabled != typing) field.edit().enabled = typing;
    focus.edit().entity = typing ? entity : Entity::null();
}

void on_text_input_submit(engine::MessageReader<engine::ui::TextInputSubmit> submits,
                          engine::Query<Entity, engine::With<ChatInputField>> fields, engine::Commands commands) {
    // This check stands before read(), because reading would consume the messages.
    const auto field = fields.single();
    if (!field) return;
    for (const engine::ui::TextInputSubmit* submit : submits.read()) {
        // Submits from other text fields, such as the channels dialog's name field, are not chat
        // lines.
        if (submit->entity != *field) continue;
        const std::string_view line = trim_white_space(submit->text);
        if (!line.empty()) commands.trigger(events::SubmitChatInput{std::string(line)});
        // Outside the blank check, so Enter on an empty line still leaves chat mode.
        commands.trigger(events::ExitChatMode{});
    }
}

void keyboard_exit_chat_mode(engine::Res<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                             engine::Res<state::ChatMode> mode,
                             engine::Query<engine::Mut<engine::ui::TextInputEdits>, engine::With<ChatInputField>>
                                 fields,
                             engine::Commands commands) {
    if (!mode->typing || !keys->just_pressed(engine::input::KeyCode::Escape)) return;
    if (auto edits = fields.single()) {
        auto& queue = edits->edit().queue;
        // The order matters: Delete removes the selection, so the whole text must be selected
        // first.
        queue.push_back(engine::ui::TextEdit::SelectAll);
        queue.push_back(engine::ui::TextEdit::Delete);
    }
    commands.trigger(events::ExitChatMode{});
}

void on_submit_chat_input(engine::Trigger<events::SubmitChatInput> event, engine::Res<state::ChatState> state,
                          engine::OptRes<::network::systems::ConnectionState> connection,
                          engine::Commands commands) {
    using Kind = ChatChannelKey::Kind;
    const ChatChannelKey active = state->active;
    // Copies the text into the message, since the private case needs it again afterwards.
    const auto say = [&](msg::ChannelKey target) {
        commands.trigger(::network::systems::SendMessage{msg::Say{event->text, std::move(target)}});
    };
    switch (active.kind) {
        case Kind::Local: say(msg::ChannelKey::local()); return;
        case Kind::Channel: say(msg::ChannelKey::channel(active.value)); return;
        case Kind::Private: {
            // For a private channel `value` is an index into private_names: with two names 0 and 1
            // are valid, and 2 returns before anything is sent.
            if (active.value >= state->private_names.size()) return;
            say(msg::ChannelKey::player(state->private_names[active.value]));
            // A missing connection counts like a lost one. The channel is named explicitly because
            // AppendChatMessage without one would store the line in every open channel.
            if (connection && !connection->lost)
                commands.trigger(events::AppendChatMessage{event->text, std::nullopt, std::nullopt, active});
            return;
        }
    }
}

}  // namespace game_ui::chat::input
