/*
 * Carries creature positions into the map's tile stacks and the resulting order back onto the
 * creatures. The first system places moved creatures, which marks the stacks it touches; the
 * second drains those marks and renumbers the creatures standing there.
 */
#include "src/map/tile_agents.hpp"

#include <optional>

namespace map::tile_agents {

void sync_tile_agents(engine::Query<engine::Entity, const agent::components::Agent&, const Position&,
                                    const StackIndex*, engine::Changed<Position>>
                          moved,
                      engine::ResMut<map::storage::Map> map, engine::Commands commands) {
    moved.for_each([&](engine::Entity e, const agent::components::Agent& agent, const Position& at,
                       const StackIndex* index) {
        map.edit().place_agent(agent.id, at, index ? std::optional<std::uint8_t>(index->value) : std::nullopt);
        // Good for one placement only: left on, it would also decide the stack place at the next
        // step.
        if (index) commands.entity(e).remove<StackIndex>();
    });
}

void restack_tile_agents(engine::ResMut<map::storage::Map> map, engine::Query<engine::Mut<StackSlot>> slots) {
    if (map->changed_stacks.empty()) return;
    auto& store = map.edit();
    for (const Position& at : store.take_changed_stacks()) {
        const map::storage::Tile* tile = store.tile(at);
        // Eviction may have dropped the tile after it was marked.
        if (!tile) continue;
        for (std::uint32_t i = 0; i < tile->agents.size(); ++i) {
            auto entity = store.agent_entities.find(tile->agents[i]);
            if (entity == store.agent_entities.end()) continue;
            if (auto slot = slots.get(entity->second)) slot->set_if_neq(StackSlot{i});
        }
    }
}

}  // namespace map::tile_agents
