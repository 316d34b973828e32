/*
 * Keeps the red square in step with the combat target, looking up the creature's entity in the map
 * by its id. Client changes enter through change_target and server cancellations through
 * on_target_lost; both redraw through place_target_square.
 */
#include "src/player/target.hpp"

#include "src/player/interaction/intent.hpp"
#include "src/player/marks.hpp"

namespace player::target {

namespace {
constexpr float kTargetSquareSize = 32;
}  // namespace

void place_target_square(engine::Commands& commands, std::optional<network::messages::AgentId> creature,
                         const map::storage::Map& map,
                         const engine::Query<engine::Entity, engine::With<TargetSquare>>& squares) {
    // Runs before both early returns, so a cleared target or a creature missing from the map
    // leaves no old square behind.
    for (engine::Entity e : squares) commands.despawn(e);
    if (!creature) return;
    const auto found = map.agent_entities.find(*creature);
    if (found == map.agent_entities.end()) return;
    marks::spawn_square_under(commands, found->second, TargetSquare{}, kTargetSquareSize,
                              engine::render::Color::linear(1, 0, 0));
}

void change_target(CombatTarget& combat, std::optional<network::messages::AgentId> creature,
                   const map::storage::Map& map, const engine::Query<engine::Entity, engine::With<TargetSquare>>& squares,
                   engine::Commands& commands) {
    // Target and sequence change before the intent reads them: from sequence 4, the Attack carries
    // 5.
    combat.target = creature;
    ++combat.sequence;
    place_target_square(commands, creature, map, squares);
    commands.trigger(interaction::intent::InteractionIntent{interaction::intent::Attack{combat.sequence, creature}});
}

void on_target_lost(engine::Trigger<network::events::TargetLost> event, engine::ResMut<CombatTarget> combat,
                    engine::Res<map::storage::Map> map,
                    engine::Query<engine::Entity, engine::With<TargetSquare>> squares, engine::Commands commands) {
    // With 5 current, a late loss of 4 leaves the newer target alone; a match clears it without
    // raising the sequence or an intent.
    if (event->seq != combat->sequence) return;
    combat.edit().target.reset();
    place_target_square(commands, std::nullopt, *map, squares);
}

}  // namespace player::target
