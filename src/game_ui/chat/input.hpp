#pragma once
// The chat input: the one-line field under the message panel. It takes typed
// keys only in chat mode (enabled and focused then, disabled and unfocused
// otherwise); Enter submits the line and leaves chat mode, Escape empties the
// field and leaves chat mode. A submitted line goes to the channel being
// viewed as a Say; in a private conversation it is also shown at once,
// because the server does not echo private lines to their sender.
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/message.hpp"
#include "engine/input/button_input.hpp"
#include "engine/input/key_code.hpp"
#include "engine/ui/text_input.hpp"
#include "src/game_ui/chat/events.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/network/systems/systems.hpp"

namespace game_ui::chat::input {

// Marks the chat's text field (spawned with the game interface).
struct ChatInputField {};
// Marks the bar around it.
struct ChatInputBar {};

// Each time ChatMode was written: enables and focuses the field in chat
// mode, disables it and clears the focus otherwise.
void on_chat_mode_changed(engine::Res<state::ChatMode> mode,
                          engine::Query<engine::Entity, engine::Mut<engine::ui::TextInputField>,
                                        engine::With<ChatInputField>>
                              fields,
                          engine::ResMut<engine::ui::InputFocus> focus);

// Turns the field's submitted text, trimmed, into SubmitChatInput (unless
// blank) and leaves chat mode. With no single field the messages wait.
void on_text_input_submit(engine::MessageReader<engine::ui::TextInputSubmit> submits,
                          engine::Query<engine::Entity, engine::With<ChatInputField>> fields,
                          engine::Commands commands);

// Escape in chat mode: the field is emptied, nothing is sent, chat mode ends.
void keyboard_exit_chat_mode(engine::Res<engine::input::ButtonInput<engine::input::KeyCode>> keys,
                             engine::Res<state::ChatMode> mode,
                             engine::Query<engine::Mut<engine::ui::TextInputEdits>, engine::With<ChatInputField>>
                                 fields,
                             engine::Commands commands);

// Sends the line to the active channel. A private line is also stored in the
// conversation, without author, but only when it went out: with no open
// connection nothing is sent and nothing is shown as said.
void on_submit_chat_input(engine::Trigger<events::SubmitChatInput> event, engine::Res<state::ChatState> state,
                          engine::OptRes<::network::systems::ConnectionState> connection,
                          engine::Commands commands);

}  // namespace game_ui::chat::input
