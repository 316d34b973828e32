#pragma once
// Tile stacks: several creatures can stand on one tile, in the order the
// server tells. The order lives in each tile's creature list in the Map;
// every creature mirrors its index there in StackSlot, which decides its
// draw sub-order and its drawn offset when stacked.
//
// How a creature gets on a tile: its code sets (or changes) its Position,
// with a StackIndex when the server named a stack place. At the next
// pre-update sync_tile_agents moves it in the Map (Map::place_agent) and
// drops the StackIndex; restack_tile_agents then rewrites the StackSlot of
// every creature on each tile whose list changed. A creature that leaves
// the map is taken out with Map::remove_agent, whose tile is restacked the
// same way.
#include "src/shared/agent/components.hpp"
#include "src/map/position.hpp"
#include "src/map/storage.hpp"

#include "engine/ecs/ecs.hpp"

#include <cstdint>

namespace map::tile_agents {

using map::position::Position;

// A creature's index in its tile's creature list, 0 at the bottom. Every
// Agent has one (0 at spawn); written only by restack_tile_agents.
struct StackSlot {
    std::uint32_t value = 0;
    friend bool operator==(const StackSlot&, const StackSlot&) = default;
};

// The stack place the server gave with a creature's appearance or step; used
// and removed by the next sync_tile_agents.
struct StackIndex {
    std::uint8_t value = 0;
};

// Pre-update, in game, before restack_tile_agents: places every creature
// whose Position was added or changed since the last run in the Map, at its
// StackIndex when it has one (then removed), else on top.
void sync_tile_agents(engine::Query<engine::Entity, const agent::components::Agent&, const Position&,
                                    const StackIndex*, engine::Changed<Position>>
                          moved,
                      engine::ResMut<map::storage::Map> map, engine::Commands commands);

// Pre-update, in game, right after sync_tile_agents: takes the Map's changed
// stacks and gives every creature on them its index as StackSlot, writing
// only where it differs. Ids without an entity, or entities without a
// StackSlot, are skipped.
void restack_tile_agents(engine::ResMut<map::storage::Map> map, engine::Query<engine::Mut<StackSlot>> slots);

}  // namespace map::tile_agents
