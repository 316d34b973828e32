#pragma once
// The action bar's cells live in this node of the game interface.
namespace game_ui::action_bar {

// The strip between the chat divider and the chat.
struct ActionBarRoot {};

}  // namespace game_ui::action_bar
