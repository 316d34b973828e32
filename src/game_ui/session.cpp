#include "src/game_ui/session.hpp"

#include "src/game_ui/modal.hpp"

namespace game_ui::session {

void cleanup_session(engine::Commands commands) { commands.insert_resource(modal::ModalOrder{}); }

}  // namespace game_ui::session
