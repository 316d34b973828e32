#include "src/game_ui/session.hpp"

#include "src/game_ui/modal.hpp"
#include "src/game_ui/window/components.hpp"

namespace game_ui::session {

void cleanup_session(engine::Commands commands) {
    commands.insert_resource(modal::ModalOrder{});
    commands.insert_resource(window::CurrentDockHover{});
}

}  // namespace game_ui::session
