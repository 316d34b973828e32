#pragma once
// Using a slot: its spell is cast (at the player, the combat target, a tile
// picked with the crosshair, or without a target) and its item used (on the
// player, on the combat target, with a thing picked with the crosshair, or
// by itself). Player control carries the request out; every activation
// first ends a pending crosshair.
#include "src/shared/game_ui/action_bar_events.hpp"
#include "src/game_ui/action_bar/state.hpp"
#include "src/map/position.hpp"
#include "src/map/storage.hpp"
#include "src/shared/player/components.hpp"
#include "src/player/interaction/mode.hpp"
#include "src/player/target.hpp"

#include "engine/ecs/ecs.hpp"

namespace game_ui::action_bar::activation {

void on_action_slot_activated(
    engine::Trigger<ActionSlotActivated> event, engine::Res<ActionBar> bar, engine::OptRes<map::storage::Map> map,
    engine::OptResMut<player::interaction::mode::InteractionMode> mode, engine::OptRes<player::target::CombatTarget> combat,
    engine::Query<const player::components::Player&, const map::position::Position&> own,
    engine::Query<const map::position::Position&> positions, engine::Commands commands);

}  // namespace game_ui::action_bar::activation
