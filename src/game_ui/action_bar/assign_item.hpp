#pragma once
// An item picked with the crosshair for a slot: one that is used on
// something goes through the target dialog, one that is used by itself is
// stored at once, anything else is refused with "This object cannot be
// used.".
#include "src/game_ui/action_bar/state.hpp"
#include "src/player/interaction/mode.hpp"

#include "engine/ecs/ecs.hpp"

namespace game_ui::action_bar::assign_item {

void on_object_picked(engine::Trigger<player::interaction::mode::ObjectPicked> event, engine::ResMut<ActionBar> bar,
                      engine::Commands commands);

}  // namespace game_ui::action_bar::assign_item
