#pragma once
// The chat's model: the open channels with their lines, the channels the
// server offers, the private names met in this session, the channel being
// viewed (ChatState) and whether typed keys go to the chat (ChatMode).
//
// Invariants: `channels` always holds the local channel first, keys are
// unique among them, and `active` names one of them; a channel never holds
// more than `max_messages` lines; `private_names` only grows, so an index
// into it names one partner for the whole session. Only the observers below
// change the model, except `pinned`, which the message panel keeps.
#include "engine/ecs/ecs.hpp"
#include "engine/render/color.hpp"
#include "src/game_ui/chat/events.hpp"
#include "src/game_ui/chat/key.hpp"
#include "src/shared/game_ui/chat_mode.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game_ui::chat::state {

using engine::render::Color;

// The colour of the local channel, of every server channel and of every
// private conversation.
inline const Color kChannelColor = Color::srgb(0.94f, 0.94f, 0.0f);

// A wall-clock reading with the local time zone's offset from UTC at that
// moment.
struct LocalTime {
    std::chrono::sys_seconds utc;
    std::chrono::seconds utc_offset{0};

    static LocalTime now();
    // Hours 00-23 and minutes of the local time: "09:05".
    std::string hours_minutes() const;
};

struct ChatLine {
    std::string text;
    std::optional<std::string> author;  // none: a line without a speaker
    std::optional<Color> color;         // none: the channel's colour
    std::optional<ChatChannelKey> channel;  // as the event that stored it named it
    LocalTime time;
    std::uint64_t seq = 0;  // counts up per stored line of the channel, from 0
};

struct ChatChannel {
    std::string name;
    Color color;
    ChatChannelKey key;
    bool closable = true;
    std::deque<ChatLine> messages;  // oldest first
    std::uint64_t next_seq = 0;
    // A line was stored while another channel was shown.
    bool unread = false;
    // The message panel follows the newest line.
    bool pinned = true;
};

// Private names a session can tell apart: one fewer than the 16-bit key
// values, so an index never wraps onto another name.
inline constexpr std::size_t kMaxPrivateNames = 65'535;
inline constexpr std::size_t kMaxMessages = 500;

ChatChannel local_channel();

struct ChatState {
    std::vector<ChatChannel> channels{local_channel()};
    std::vector<events::OpenChannel> server_channels;
    std::vector<std::string> private_names;
    std::size_t max_messages = kMaxMessages;
    ChatChannelKey active = ChatChannelKey::local();

    // The first open channel with `key`, or null.
    ChatChannel* find(ChatChannelKey key);
    const ChatChannel* find(ChatChannelKey key) const;
    bool is_open(ChatChannelKey key) const { return find(key) != nullptr; }

    // The index of `name` among the private names, compared with ASCII
    // letters folded to lower case (Bob is bOB; Böb is not BÖB); a new name
    // is appended as given. None, with a warning, when the session already
    // holds kMaxPrivateNames names and this one is new.
    std::optional<std::uint16_t> private_name_index(std::string_view name);
};

void on_open_channel(engine::Trigger<events::OpenChannel> event, engine::ResMut<ChatState> state,
                     engine::Commands commands);
void on_close_channel(engine::Trigger<events::CloseChannel> event, engine::ResMut<ChatState> state,
                      engine::Commands commands);
void on_activate_channel(engine::Trigger<events::ActivateChannel> event, engine::ResMut<ChatState> state);
void on_append_chat_message(engine::Trigger<events::AppendChatMessage> event, engine::ResMut<ChatState> state,
                            engine::Commands commands);
// Both write ChatMode even when it holds the value already, so every event
// counts as a change for the chat input.
void on_enter_chat_mode(engine::Trigger<events::EnterChatMode> event, engine::ResMut<ChatMode> mode);
void on_exit_chat_mode(engine::Trigger<events::ExitChatMode> event, engine::ResMut<ChatMode> mode);

}  // namespace game_ui::chat::state
