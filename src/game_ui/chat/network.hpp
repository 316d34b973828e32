#pragma once
// The chat's side of the server protocol: the channel list asked for on
// entering the game, the server's chat traffic turned into changes of the
// chat model (and local speech into speech above the speaker), and the
// server told when the player joins or leaves a numbered channel.
#include "engine/ecs/ecs.hpp"
#include "src/game_ui/chat/events.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/network/events/events.hpp"

namespace game_ui::chat::network {

// The line colour of look texts copied into the local channel.
inline const engine::render::Color kLookColor = engine::render::Color::srgb(0.0f, 188.0f / 255.0f, 0.0f);

// On entering the game: asks the server for its channels, once per session.
void request_channels(engine::Commands commands);

// Replaces the channels the server offers; open tabs stay as they are.
void on_channel_list_received(engine::Trigger<::network::events::ChannelListReceived> event,
                              engine::ResMut<state::ChatState> state);

// Routes a message to its channel: local lines to the local channel (with
// speech above a speaker whose tile is given), private ones to the
// conversation with the author (opened first when needed), channel lines to
// their channel when it is open (dropped otherwise).
void on_chat_message_received(engine::Trigger<::network::events::ChatMessageReceived> event,
                              engine::ResMut<state::ChatState> state, engine::Commands commands);

// Opens, or shows, the conversation the server opened.
void on_private_chat_opened(engine::Trigger<::network::events::PrivateChatOpened> event,
                            engine::ResMut<state::ChatState> state, engine::Commands commands);

// Copies look texts, in green and without author, into the local channel.
void on_look_message_logged(engine::Trigger<::network::events::ShowTextMessage> event, engine::Commands commands);

// Tell the server about numbered channels only; private conversations are
// the client's own business. Both send whatever the chat's state.
void on_open_channel_wire(engine::Trigger<events::OpenChannel> event, engine::Commands commands);
void on_close_channel_wire(engine::Trigger<events::CloseChannel> event, engine::Commands commands);

}  // namespace game_ui::chat::network
