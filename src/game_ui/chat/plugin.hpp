#pragma once
// Chat channels, tabs, the chat input and the chat traffic.
#include "engine/app/app.hpp"

namespace game_ui::chat {

struct ChatPlugin {
    // Nothing is registered until the module's systems exist.
    void build(engine::App&) const {}
};

}  // namespace game_ui::chat
