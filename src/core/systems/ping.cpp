/*
 * Advances the repeating timer by each step's time delta and triggers a SendMessage carrying a
 * Ping in steps where it completes.
 */
#include "src/core/systems/ping.hpp"

#include "src/shared/network/send_message.hpp"

namespace core::systems {

void send_ping(engine::Commands commands, engine::ResMut<PingTimer> timer, engine::Res<engine::Time> time) {
    auto& t = timer.edit().timer;
    t.tick(time->delta);
    if (t.just_finished()) commands.trigger(network::systems::SendMessage{network::messages::Ping{}});
}

}  // namespace core::systems
