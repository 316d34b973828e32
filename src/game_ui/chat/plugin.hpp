#pragma once
// The chat: its model and events, the traffic with the server, the chat
// input and chat mode, the tabs, the message panel and the channels dialog.
// The interface nodes they fill are built with the game interface.
#include "engine/app/app.hpp"

namespace game_ui::chat {

struct ChatPlugin {
    void build(engine::App& app) const;
};

}  // namespace game_ui::chat
