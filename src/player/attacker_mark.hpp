#pragma once
// The black square under each creature that has just damaged the player; it
// goes 1 second after that creature's last hit.
#include "src/map/storage.hpp"
#include "src/network/events/events.hpp"

#include "engine/ecs/ecs.hpp"
#include "engine/hierarchy/components.hpp"
#include "engine/time/time.hpp"
#include "engine/time/timer.hpp"

namespace player::attacker_mark {

struct AttackerSquare {
    engine::Timer timer{engine::Seconds{1.0}, engine::TimerMode::Once};
};

void on_player_damaged_by(engine::Trigger<network::events::PlayerDamagedBy> event, engine::Res<map::storage::Map> map,
                          engine::Query<engine::Mut<AttackerSquare>, const engine::Parent&> squares,
                          engine::Commands commands);
// Update, in game: advances every square's timer and despawns the expired.
void expire_attacker_squares(engine::Res<engine::Time> time,
                             engine::Query<engine::Entity, engine::Mut<AttackerSquare>> squares,
                             engine::Commands commands);

}  // namespace player::attacker_mark
