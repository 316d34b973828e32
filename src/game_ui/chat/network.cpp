/*
 * Translates between the server's messages and the chat's own events. Incoming chat becomes
 * OpenChannel and AppendChatMessage events, which the model's observers carry out; only the
 * offered channel list and the private names are written to ChatState directly. In the other
 * direction, opening and closing a numbered channel is passed on to the server.
 */
#include "src/game_ui/chat/network.hpp"

#include "src/network/messages/client_message.hpp"
#include "src/shared/network/send_message.hpp"

namespace game_ui::chat::network {

namespace msg = ::network::messages;
using ::network::systems::SendMessage;

namespace {

// `index` must come from private_name_index for the same name: the key holds only that number, and
// the name becomes the tab's title.
events::OpenChannel conversation_with(std::string name, std::uint16_t index) {
    return {std::move(name), state::kChannelColor, ChatChannelKey::conversation(index), true};
}

}  // namespace

void request_channels(engine::Commands commands) { commands.trigger(SendMessage{msg::RequestChannels{}}); }

void on_channel_list_received(engine::Trigger<::network::events::ChannelListReceived> event,
                              engine::ResMut<state::ChatState> state) {
    // Each offered channel is kept as a complete OpenChannel event, with its key, colour and
    // closable flag already set.
    std::vector<events::OpenChannel> offered;
    offered.reserve(event->channels.size());
    for (const msg::ChannelEntry& entry : event->channels)
        offered.push_back({entry.name, state::kChannelColor, ChatChannelKey::channel(entry.id), true});
    state.edit().server_channels = std::move(offered);
}

void on_chat_message_received(engine::Trigger<::network::events::ChatMessageReceived> event,
                              engine::ResMut<state::ChatState> state, engine::Commands commands) {
    // Naming the key matters, since an append without one goes to every open channel. The empty
    // colour lets the line take its channel's colour.
    const auto line = [&](ChatChannelKey key) {
        return events::AppendChatMessage{event->text, event->author, std::nullopt, key};
    };
    switch (event->message_type) {
        case msg::ChatMessageType::Local: {
            if (!state->is_open(ChatChannelKey::local())) return;
            if (event->position) {
                ::network::events::ShowFloatingText speech;
                speech.text = event->text;
                speech.position = *event->position;
                speech.text_type = msg::FloatingTextType::PlayerMessage;
                speech.speaker = event->author;
                commands.trigger(std::move(speech));
            }
            commands.trigger(line(ChatChannelKey::local()));
            return;
        }
        case msg::ChatMessageType::Private: {
            // Adds an author not met before to the private names. When that list is full there is
            // no index, and the message is dropped.
            const auto index = state.edit().private_name_index(event->author);
            if (!index) return;
            const ChatChannelKey key = ChatChannelKey::conversation(*index);
            // The open event must go first, because an append to a channel that is not open is
            // skipped. Opening also activates, so the message that opens a conversation brings it
            // into view, while later ones only mark it unread if another channel is shown.
            if (!state->is_open(key)) commands.trigger(conversation_with(event->author, *index));
            commands.trigger(line(key));
            return;
        }
        case msg::ChatMessageType::Channel: {
            const ChatChannelKey key = ChatChannelKey::channel(event->channel);
            if (state->is_open(key)) commands.trigger(line(key));
            return;
        }
    }
}

void on_private_chat_opened(engine::Trigger<::network::events::PrivateChatOpened> event,
                            engine::ResMut<state::ChatState> state, engine::Commands commands) {
    // The event is triggered for an open conversation too; on_open_channel then just activates it.
    const auto index = state.edit().private_name_index(event->name);
    if (index) commands.trigger(conversation_with(event->name, *index));
}

void on_look_message_logged(engine::Trigger<::network::events::ShowTextMessage> event, engine::Commands commands) {
    if (event->message_type != msg::TextMessageType::Look) return;
    commands.trigger(events::AppendChatMessage{event->text, std::nullopt, kLookColor, ChatChannelKey::local()});
}

void on_open_channel_wire(engine::Trigger<events::OpenChannel> event, engine::Commands commands) {
    // For this kind `value` is the server's channel id. For Private it is an index into
    // private_names, which means nothing to the server.
    if (event->key.kind == ChatChannelKey::Kind::Channel)
        commands.trigger(SendMessage{msg::OpenChannel{event->key.value}});
}

void on_close_channel_wire(engine::Trigger<events::CloseChannel> event, engine::Commands commands) {
    if (event->key.kind == ChatChannelKey::Kind::Channel)
        commands.trigger(SendMessage{msg::CloseChannel{event->key.value}});
}

}  // namespace game_ui::chat::network
