#pragma once
// Whether typed keys go to the chat input, and the events that switch it.
namespace game_ui::chat::state {

// Whether typed keys go to the chat input.
struct ChatMode {
    bool typing = false;
};

}  // namespace game_ui::chat::state

namespace game_ui::chat::events {

// Typed keys go to the chat input / back to the game.
struct EnterChatMode {};
struct ExitChatMode {};

}  // namespace game_ui::chat::events
