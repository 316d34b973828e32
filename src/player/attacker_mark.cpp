/*
 * Marks creatures that damage the player with a square parented to the creature. A hit either
 * restarts the timer of the square already there or spawns a new one, and a per-frame system ticks
 * the timers and despawns finished squares.
 */
#include "src/player/attacker_mark.hpp"

#include "src/player/marks.hpp"

namespace player::attacker_mark {

namespace {
// Inside the target square.
constexpr float kAttackerSquareSize = 28;
}  // namespace

void on_player_damaged_by(engine::Trigger<network::events::PlayerDamagedBy> event, engine::Res<map::storage::Map> map,
                          engine::Query<engine::Mut<AttackerSquare>, const engine::Parent&> squares,
                          engine::Commands commands) {
    const auto found = map->agent_entities.find(event->agent_id);
    // A creature the map does not know has nothing to hang a square on.
    if (found == map->agent_entities.end()) return;
    const engine::Entity creature = found->second;
    for (auto [square, parent] : squares)
        if (parent.get() == creature) {
            // Restarting avoids stacking squares: hits at 0 and 0.6 seconds leave one square,
            // which goes at 1.6.
            square.edit().timer.reset();
            return;
        }
    marks::spawn_square_under(commands, creature, AttackerSquare{}, kAttackerSquareSize,
                              engine::render::Color::linear(0, 0, 0));
}

void expire_attacker_squares(engine::Res<engine::Time> time,
                             engine::Query<engine::Entity, engine::Mut<AttackerSquare>> squares,
                             engine::Commands commands) {
    for (auto [e, square] : squares) {
        engine::Timer& timer = square.edit().timer;
        timer.tick(time->delta);
        if (timer.finished()) commands.despawn(e);
    }
}

}  // namespace player::attacker_mark
