#pragma once
// Chat mode's events, shared with the modules that end it (a session notice
// leaves chat mode so that a player typing when play stops is not left in it).
namespace game_ui::chat {

// Leave chat mode: keys go back to play.
struct ExitChatMode {};

}  // namespace game_ui::chat
