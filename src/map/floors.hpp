#pragma once
// The sixteen floors: one parent entity per floor (0 the highest, 7 the
// ground, 15 the deepest), under which every map item root, every creature
// but the player's own and every effect and missile of that floor hangs, so
// that a floor is shown or hidden as a whole; and the rule that decides each
// frame which floors are shown around the player.
#include "src/map/position.hpp"
#include "src/map/storage.hpp"
#include "src/map/viewport.hpp"
#include "src/shared/map/floors.hpp"
#include "src/shared/player/components.hpp"

#include "engine/ecs/ecs.hpp"

#include <array>
#include <optional>

namespace map::floors {

using map::position::Position;
using map::viewport::FloorRange;

// The floors shown around a player standing at `p`: floors 0 to 7 above
// ground, else two floors up and down within 8 to 15 (viewport.hpp); then a
// roof over the player raises the first shown floor to just below it.
//
// The roof test starts from the player's tile and from each orthogonal
// neighbour whose view is open (held by the Map, no sight-blocking item).
// From a start tile S, for each floor f above, two tiles are judged: the one
// straight above S, then the one drawn over S from that floor (one tile
// further right and down per floor up). A judged tile covers when the Map
// holds it with items and its bottom item is not "dont hide" and is ground,
// or is a bottom item and either blocks sight or the view is free: straight
// above, the view is free when S itself is closed; drawn over, when S is
// open. The first covering floor f makes f + 1 the first floor shown.
FloorRange shown_floors(const map::storage::Map& map, Position p);

// Start-up: spawns the sixteen floor entities (identity transforms) and
// inserts FloorEntities.
void setup_floors(engine::Commands commands);

// Post-update, every state: shows the floors of shown_floors for the one
// player creature and hides the others, queuing the sixteen visibilities only
// when the range changed. Without exactly one player it forgets the range
// (so the next player re-applies it) and leaves the floors as they are.
void update_floors_visibility(engine::Query<const Position&, engine::With<player::components::Player>> player,
                              engine::Res<FloorEntities> floors, engine::Res<map::storage::Map> map,
                              engine::Local<std::optional<FloorRange>> applied, engine::Commands commands);

}  // namespace map::floors
