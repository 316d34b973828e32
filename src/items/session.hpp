#pragma once
// The item module's share of the end of a game session.
#include "src/items/instancing.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/hierarchy.hpp"

namespace items::session {

// On leaving InGame, in SessionCleanup, through the command queue: despawns
// every tile root of ItemState with what hangs under it, and every other
// item sprite, so nothing of the session's map stays under the floors; then
// a new, empty item instance table, ItemState and ChangedTileQueue. The
// despawns free their slots into the old table, which is then replaced.
// A PreventContainerCloseEvent left over goes too.
// LoadedMaterials stays: the next session reuses its buffer and materials.
void cleanup_session(engine::Query<engine::Entity, engine::With<items::instancing::SpawnedItem>> sprites,
                     engine::Query<const engine::Parent&> parents, engine::Res<items::instancing::ItemState> state,
                     engine::Commands commands);

}  // namespace items::session
