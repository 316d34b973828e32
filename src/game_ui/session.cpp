/*
 * Queues the reset of the interface's per-session resources, so that the next session starts
 * without the last one's state.
 */
#include "src/game_ui/session.hpp"

#include "src/shared/core/session.hpp"
#include "src/game_ui/chat/state.hpp"
#include "src/game_ui/modal.hpp"
#include "src/game_ui/shop/state.hpp"
#include "src/game_ui/skills/state.hpp"
#include "src/game_ui/toppanel.hpp"
#include "src/shared/game_ui/window.hpp"

namespace game_ui::session {

// Inserting a resource replaces the existing one, so resources that must exist between sessions
// are overwritten with defaults; the two whose mere presence carries meaning are removed.
void cleanup_session(engine::Commands commands) {
    commands.insert_resource(chat::state::ChatState{});
    commands.insert_resource(chat::state::ChatMode{});
    commands.insert_resource(modal::ModalOrder{});
    commands.insert_resource(window::CurrentDockHover{});
    commands.insert_resource(skills::state::SkillsState{});
    commands.insert_resource(shop::state::ShopState{});
    commands.remove_resource<toppanel::BarEntities>();
    // Play input resumes with the next session.
    commands.remove_resource<core::session::SessionEnding>();
}

}  // namespace game_ui::session
