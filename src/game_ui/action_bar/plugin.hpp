#pragma once
// The action bar: its slots with their cells, their use, the slot menu and
// dialogs, and each character's bar file.
#include "src/shared/core/session.hpp"
#include "src/game_ui/action_bar/persistence.hpp"
#include "src/game_ui/action_bar/state.hpp"
#include "src/player/keyboard.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"

namespace game_ui::action_bar {

struct ActionBarPlugin {
    void build(engine::App& app) const;
};

// On leaving the game: saves the bar (while the character is still known),
// unbinds every slot key and empties the bar's resources.
void cleanup_session(engine::Res<ActionBar> bar, engine::OptRes<core::session::ActiveCharacter> character,
                     engine::ResMut<player::keyboard::Keybinds> binds,
                     engine::ResMut<persistence::WrittenActionBar> written, engine::Commands commands);

}  // namespace game_ui::action_bar
