#pragma once
// The chat's events. The model (ChatState, ChatMode) changes only in the
// observers of the first six; after each change those observers trigger the
// interface events (the ...Ui ones, and ActivateChannel where a channel must
// be shown), to which the tab row and the message panel react. One observer
// triggers them in a fixed order:
//   opening a channel:          ActivateChannel, then ChannelOpenedUi;
//   closing the active channel: ActivateChannel{Local}, then ChannelClosedUi;
//   storing a line:             MessageTrimmedUi (when the limit dropped one),
//                               then MessageAppendedUi, channel by channel.
#include "engine/render/color.hpp"
#include "src/game_ui/chat/key.hpp"
#include "src/shared/game_ui/chat_mode.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace game_ui::chat::events {

using engine::render::Color;

// Adds the channel unless it is open, then shows it. The same value, ready to
// trigger, is what ChatState keeps for each channel the server offers.
struct OpenChannel {
    std::string name;
    Color color;
    ChatChannelKey key;
    bool closable = true;
};

// Removes a closable channel; the local channel is shown when it was active.
struct CloseChannel {
    ChatChannelKey key;
};

// Shows an open channel.
struct ActivateChannel {
    ChatChannelKey key;
};

// Stores a line in `channel`, or in every open channel when none is named.
struct AppendChatMessage {
    std::string text;
    std::optional<std::string> author;
    std::optional<Color> color;  // none: the channel's colour
    std::optional<ChatChannelKey> channel;
};

// A line typed into the chat input: trimmed, never empty.
struct SubmitChatInput {
    std::string text;
};

// For the interface: the channel list changed.
struct ChannelOpenedUi {};
struct ChannelClosedUi {};
// For the interface: the line `seq` was stored at the back of `channel`, or
// dropped from its front.
struct MessageAppendedUi {
    ChatChannelKey channel;
    std::uint64_t seq = 0;
};
struct MessageTrimmedUi {
    ChatChannelKey channel;
    std::uint64_t seq = 0;
};

// The tab row's "+" button: show the channels dialog.
struct OpenChannelsDialog {};

}  // namespace game_ui::chat::events
